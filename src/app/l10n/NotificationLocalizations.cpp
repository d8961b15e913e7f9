/*
 * Gives notification code the catalogue of the platform's language, loaded on first use and kept
 * from then on.
 */
#include "l10n/NotificationLocalizations.h"

#include "core/platform/PlatformHelper.h"
#include "l10n/UnsupportedLocaleException.h"
#include "logging/Logger.h"

NotificationLocalizations::NotificationLocalizations(std::shared_ptr<PlatformHelper> platform)
    : m_platform(std::move(platform))
{ }

const AppLocalizations& NotificationLocalizations::localizations()
{
    if (m_localizations)
        return *m_localizations;
    const QString languageCode = m_platform->languageCode();
    try {
        m_localizations = m_delegate.load(languageCode);
    } catch (const UnsupportedLocaleException& exception) {
        Logger::warning(LogType::firebase, QStringLiteral("Notification texts in English: ") + exception.text());
        m_localizations = m_delegate.load(AppLocalizations::supportedLanguageCodes().constFirst());
    }
    return *m_localizations;
}
