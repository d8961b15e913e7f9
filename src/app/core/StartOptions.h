#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// What the program was asked on its command line. `--monitor all|ID[,ID…]`: once the
// start reaches the home screen, open monitoring with all of the account's children or those ids.
struct StartOptions {
    struct Monitor {
        bool all = false;
        QStringList subjectIds;
        bool operator==(const Monitor&) const = default;
    };
    std::optional<Monitor> monitor;
    // `--remote-notification '<JSON object>'`: a push message handed to the running station (or to
    // this one once it runs), its keys unchanged.
    std::optional<QVariantMap> remoteNotification;

    // The options of these arguments (the program's name first); an option it cannot read is an
    // error text, and nothing is started from it.
    static StartOptions parse(const QStringList& arguments, QString* error = nullptr);
};
