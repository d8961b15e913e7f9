#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The settings page's help links and the application version. The links are deployment settings
// of the build variant; one left empty is not offered. They open in the user's browser or mail
// program.
class SettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasHowTo READ hasHowTo CONSTANT)
    Q_PROPERTY(bool hasContact READ hasContact CONSTANT)
    Q_PROPERTY(bool hasSocial READ hasSocial CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
public:
    explicit SettingsViewModel(QObject* parent = nullptr);

    bool hasHowTo() const { return !m_howToUrl.isEmpty(); }
    bool hasContact() const { return !m_supportEmail.isEmpty(); }
    bool hasSocial() const { return !m_socialUrl.isEmpty(); }
    // The version text ("1.0.0 (42)" with a build number); empty while unknown.
    QString version() const { return m_version; }

    // Each returns whether the desktop took the address.
    Q_INVOKABLE bool openHowTo() const;
    Q_INVOKABLE bool openContact() const;
    Q_INVOKABLE bool openSocial() const;

private:
    QString m_howToUrl;
    QString m_supportEmail;
    QString m_socialUrl;
    QString m_version;
};
