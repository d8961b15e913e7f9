#include "app/Features.h"

#include "features/logs/LogsFeature.h"
#include "features/pairing/PairingFeature.h"
#include "features/splash/SplashFeature.h"

// The one list that knows every feature.
const std::vector<FeatureEntry>& features()
{
    static const std::vector<FeatureEntry> list {
        { "splash", SplashFeature::registerServices, SplashFeature::addRoutes },
        { "logs", LogsFeature::registerServices, LogsFeature::addRoutes },
        { "pairing", PairingFeature::registerServices, PairingFeature::addRoutes },
    };
    return list;
}
