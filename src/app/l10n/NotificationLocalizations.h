#pragma once

#include "l10n/AppLocalizations.h"
#include "l10n/AppLocalizationsDelegate.h"

#include <memory>

class PlatformHelper;

// The notifications service's own catalogue. Notifications have no screen, so they speak the
// platform's language, read once on the first notification that needs texts and kept for the life
// of the process; later changes of the platform's language do not reach it.
//
// A platform language without a catalogue gives English: a missing translation must not silence an
// alert about a child.
class NotificationLocalizations {
public:
    explicit NotificationLocalizations(std::shared_ptr<PlatformHelper> platform);

    const AppLocalizations& localizations();
    bool isLoaded() const { return m_localizations != nullptr; }

private:
    std::shared_ptr<PlatformHelper> m_platform;
    AppLocalizationsDelegate m_delegate;
    std::shared_ptr<const AppLocalizations> m_localizations;
};
