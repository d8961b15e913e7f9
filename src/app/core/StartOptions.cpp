/*
 * Walks the command line once, reading `--remote-notification` and `--monitor` in both the
 * separate-value and the `=value` form and skipping every other argument. The first option it
 * cannot read ends parsing: the result is an empty set of options, and the error text is stored
 * when the caller asked for it.
 */
#include "core/StartOptions.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kRemoteNotification = QStringLiteral("--remote-notification");

} // namespace

StartOptions StartOptions::parse(const QStringList& arguments, QString* error)
{
    StartOptions options;
    // Every failure returns default options, so a caller never gets the options parsed before the
    // error.
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return StartOptions {};
    };
    // Index 0 is the program's name. A repeated option overwrites the earlier one.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        QString value;
        if (argument == kRemoteNotification || argument.startsWith(kRemoteNotification + QLatin1Char('='))) {
            QString json;
            if (argument == kRemoteNotification) {
                if (i + 1 >= arguments.size())
                    return fail(QStringLiteral("--remote-notification needs a JSON object"));
                // The value is consumed here, so the loop does not read it as an argument.
                json = arguments.at(++i);
            } else {
                json = argument.mid(kRemoteNotification.size() + 1);
            }
            const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
            // Text that is not valid JSON gives a null document, which is not an object either, so
            // both cases fail here.
            if (!document.isObject())
                return fail(QStringLiteral("--remote-notification needs a JSON object"));
            options.remoteNotification = document.object().toVariantMap();
            continue;
        }
        if (argument == QLatin1String("--monitor")) {
            if (i + 1 >= arguments.size())
                return fail(QStringLiteral("--monitor needs \"all\" or subject ids"));
            value = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--monitor="))) {
            // "--monitor=" leaves an empty value, which splits into no ids and fails below.
            value = argument.mid(int(qstrlen("--monitor=")));
        } else {
            continue;
        }
        Monitor monitor;
        // Only the exact lowercase "all" selects every subject.
        if (value == QLatin1String("all")) {
            monitor.all = true;
        } else {
            // Empty parts are dropped, so "a,,b" gives the ids "a" and "b".
            for (const QString& id : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                monitor.subjectIds.append(id.trimmed());
            if (monitor.subjectIds.isEmpty())
                return fail(QStringLiteral("--monitor needs \"all\" or subject ids"));
        }
        options.monitor = monitor;
    }
    return options;
}
