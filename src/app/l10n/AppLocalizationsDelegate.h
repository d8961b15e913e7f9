#pragma once

#include "l10n/AppLocalizations.h"

#include <QString>
#include <QStringList>

#include <memory>

// Loads the message catalogue for a locale. Locales are given by name ("de-AT", "de_AT", "iw"); only
// their language counts.
class AppLocalizationsDelegate {
public:
    // Whether the locale's language is one of AppLocalizations::supportedLanguageCodes().
    bool isSupported(const QString& locale) const;

    // The catalogue of the locale's language, ready at once. Throws UnsupportedLocaleException for
    // a language without a catalogue; nothing is kept for it.
    std::shared_ptr<const AppLocalizations> load(const QString& locale) const;

    // Catalogues never change while the program runs, so a new delegate has nothing to reload.
    bool shouldReload(const AppLocalizationsDelegate& old) const;

    // The language of the screens: of the user's preferred locales, in the platform's order, the
    // first whose language is supported; the fallback language when none is.
    QString resolveLanguage(const QStringList& preferredLocales) const;
};
