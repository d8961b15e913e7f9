#pragma once

#include "l10n/AppLocalizations.h"

#include <QQmlPropertyMap>

// The catalogue as QML sees it: one read-only property per key. When the language changes every
// property changes with it, so bindings such as `AppLocalizations.of(this).settings_title` follow.
class LocalizedTexts : public QQmlPropertyMap {
    Q_OBJECT
public:
    explicit LocalizedTexts(QObject* parent = nullptr);

    void show(const AppLocalizations& localizations);

protected:
    // Screens only read texts; a write from QML keeps the catalogue's text.
    QVariant updateValue(const QString& key, const QVariant& input) override;
};
