#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The probe's command line: the broker and the account's group to join as this device, and the
// subjects to watch; or, with --account, the account to sign in to (the station's own settings
// name the backend) and its subjects to watch through the monitoring view models.
struct ProbeOptions {
    QString account;
    QUrl broker;
    QString caFile;
    QString user;
    QString password;
    QString group;
    QString deviceId;
    QStringList subjects;
    bool script = false;
    bool endWithInput = false;

    // Nothing, with the reason in `error`, when the options are incomplete or wrong.
    static std::optional<ProbeOptions> parse(const QCoreApplication& application, QString* error);
};
