#pragma once

#include "l10n/AppLocalizations.h"
#include "l10n/AppLocalizationsDelegate.h"
#include "l10n/LocalizedTexts.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;
class QJSEngine;

// The application's localisation scope: the one catalogue the screens show, chosen from the
// user's preferred languages, and the layout direction that goes with it. One instance lives in
// the service registry; QML knows it as the singleton `AppLocalizations`. Used on the UI thread.
class LocalizationScope : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppLocalizations)
    QML_SINGLETON
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY localizationsChanged)
    Q_PROPERTY(Qt::LayoutDirection layoutDirection READ layoutDirection NOTIFY localizationsChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY localizationsChanged)
public:
    // QML takes the registered instance.
    static LocalizationScope* create(QQmlEngine*, QJSEngine*);

    // preferredLocales: the user's languages, most wanted first (QLocale::system().uiLanguages()).
    explicit LocalizationScope(const QStringList& preferredLocales, QObject* parent = nullptr);

    std::shared_ptr<const AppLocalizations> localizations() const { return m_localizations; }
    QString languageCode() const { return m_localizations->languageCode(); }
    Qt::LayoutDirection layoutDirection() const;
    bool rightToLeft() const { return layoutDirection() == Qt::RightToLeft; }

    // Chooses again, e.g. after the user's languages changed.
    void choosePreferredLanguages(const QStringList& preferredLocales);
    // Shows the screens in the locale's language. An unsupported one changes nothing: false.
    Q_INVOKABLE bool setLanguage(const QString& locale);

    // The texts of this scope for a screen, one property per key. Every window shares the
    // application's scope, so the context only says who asks.
    Q_INVOKABLE LocalizedTexts* of(QObject* context) const;
    // A text by key name, for keys chosen at run time; empty for an unknown key.
    Q_INVOKABLE QString text(const QString& key) const;
    Q_INVOKABLE QString formatStringWithOneArgument(const QString& text, const QVariant& value) const;
    Q_INVOKABLE QString formatStringWithOneNumberArgument(const QString& text, qint64 n) const;

Q_SIGNALS:
    void localizationsChanged();

private:
    void show(const QString& languageCode);

    AppLocalizationsDelegate m_delegate;
    std::shared_ptr<const AppLocalizations> m_localizations;
    LocalizedTexts* m_texts;
};
