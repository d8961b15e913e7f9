/*
 * Pairs each feature's name with its service-registration and route functions. initDependencies
 * walks this list twice, first calling every addRoutes and then every registerServices, both in
 * the order written here.
 */
#include "app/Features.h"

#include "features/account/AccountFeature.h"
#include "features/helpdesk/HelpdeskFeature.h"
#include "features/home/HomeFeature.h"
#include "features/logs/LogsFeature.h"
#include "features/monitoring/MonitoringFeature.h"
#include "features/onboarding/OnboardingFeature.h"
#include "features/pairing/PairingFeature.h"
#include "features/records/RecordsFeature.h"
#include "features/settings/SettingsFeature.h"
#include "features/splash/SplashFeature.h"
#include "features/subjects/SubjectsFeature.h"

// The one list that knows every feature.
const std::vector<FeatureEntry>& features()
{
    // A function-local static is built once, on the first call and thread-safe under C++11, and is
    // returned by reference, so every caller shares the same vector.
    static const std::vector<FeatureEntry> list {
        { "splash", SplashFeature::registerServices, SplashFeature::addRoutes },
        { "logs", LogsFeature::registerServices, LogsFeature::addRoutes },
        { "monitoring", MonitoringFeature::registerServices, MonitoringFeature::addRoutes },
        { "onboarding", OnboardingFeature::registerServices, OnboardingFeature::addRoutes },
        { "account", AccountFeature::registerServices, AccountFeature::addRoutes },
        { "pairing", PairingFeature::registerServices, PairingFeature::addRoutes },
        { "home", HomeFeature::registerServices, HomeFeature::addRoutes },
        { "subjects", SubjectsFeature::registerServices, SubjectsFeature::addRoutes },
        { "helpdesk", HelpdeskFeature::registerServices, HelpdeskFeature::addRoutes },
        { "settings", SettingsFeature::registerServices, SettingsFeature::addRoutes },
        { "records", RecordsFeature::registerServices, RecordsFeature::addRoutes },
    };
    return list;
}
