#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The probe's command line: the broker and the account's group to join as this device, and the
// subjects to watch.
struct ProbeOptions {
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
