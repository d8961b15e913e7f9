/*
 * Maps locale names to catalogues by their language code alone, checked against the codes
 * AppLocalizations lists as supported.
 */
#include "l10n/AppLocalizationsDelegate.h"

#include "l10n/LanguageCode.h"

bool AppLocalizationsDelegate::isSupported(const QString& locale) const
{
    return AppLocalizations::supportedLanguageCodes().contains(LanguageCode::of(locale));
}

std::shared_ptr<const AppLocalizations> AppLocalizationsDelegate::load(const QString& locale) const
{
    return lookupAppLocalizations(locale);
}

bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate&) const
{
    return false;
}

QString AppLocalizationsDelegate::resolveLanguage(const QStringList& preferredLocales) const
{
    for (const QString& locale : preferredLocales) {
        if (isSupported(locale))
            return LanguageCode::of(locale);
    }
    // When no preferred locale is supported, for example with an empty list, the first listed
    // supported code is the fallback.
    return AppLocalizations::supportedLanguageCodes().constFirst();
}
