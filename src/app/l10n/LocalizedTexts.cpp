/*
 * Mirrors a catalogue into a QML property map with one property per key, rewriting every key on
 * each language change.
 */
#include "l10n/LocalizedTexts.h"

LocalizedTexts::LocalizedTexts(QObject* parent)
    : QQmlPropertyMap(this, parent)
{ }

void LocalizedTexts::show(const AppLocalizations& localizations)
{
    for (const QString& key : AppLocalizations::keys())
        insert(key, localizations.text(key));
}

QVariant LocalizedTexts::updateValue(const QString& key, const QVariant&)
{
    return value(key);
}
