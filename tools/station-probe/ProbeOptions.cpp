/*
 * Turns the process arguments into a ProbeOptions, or into nothing with a message in the caller's
 * error string. The two modes are checked differently. With --account, only at least one subject
 * is required and the broker fields go unchecked. The group mode needs a well-formed mqtts broker,
 * a group, a device id and subjects.
 */
#include "ProbeOptions.h"

#include <QCommandLineParser>

std::optional<ProbeOptions> ProbeOptions::parse(const QCoreApplication& application, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A headless station: joins the group's discovery and watches each subject with the station's own "
        "session, printing JSON lines; with --script it takes JSON commands on standard input."));
    parser.addHelpOption();
    const QCommandLineOption broker(QStringLiteral("broker"), QStringLiteral("Broker, mqtts://HOST:PORT."),
        QStringLiteral("url"));
    const QCommandLineOption caFile(QStringLiteral("ca-file"), QStringLiteral("Extra trusted CA certificate (PEM)."),
        QStringLiteral("file"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Broker user."), QStringLiteral("name"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Broker password."),
        QStringLiteral("text"));
    const QCommandLineOption group(QStringLiteral("group"), QStringLiteral("The account's group id."),
        QStringLiteral("id"));
    const QCommandLineOption deviceId(QStringLiteral("device-id"), QStringLiteral("This station's device id."),
        QStringLiteral("id"));
    const QCommandLineOption subject(QStringLiteral("subject"), QStringLiteral("A subject to watch (repeatable)."),
        QStringLiteral("id"));
    const QCommandLineOption account(QStringLiteral("account"),
        QStringLiteral("Sign in to this account (password in WIMSY_PROBE_PASSWORD; backend from WIMSY_BASE_URL) and "
                       "watch the subjects through the monitoring view models."),
        QStringLiteral("email"));
    const QCommandLineOption script(QStringLiteral("script"), QStringLiteral("Read JSON commands on standard input."));
    const QCommandLineOption endWithInput(QStringLiteral("end-with-input"),
        QStringLiteral("Stop when standard input ends."));
    parser.addOptions({ broker, caFile, user, password, group, deviceId, subject, account, script, endWithInput });
    // parse() is used rather than process() so that a bad option comes back to the caller as an
    // error text, instead of the parser printing it and exiting on its own.
    if (!parser.parse(application.arguments())) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // showHelp ends the process with exit code 0, so --help never reaches the checks below.
    if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp(0);
    }
    ProbeOptions options;
    options.broker = QUrl(parser.value(broker));
    options.caFile = parser.value(caFile);
    options.user = parser.value(user);
    options.password = parser.value(password);
    options.group = parser.value(group);
    options.deviceId = parser.value(deviceId);
    options.subjects = parser.values(subject);
    options.script = parser.isSet(script);
    options.endWithInput = parser.isSet(endWithInput);
    options.account = parser.value(account);
    // Account mode returns early: a missing --broker, --group or --device-id is then no error, and
    // only an empty subject list rejects it.
    if (!options.account.isEmpty()) {
        if (options.subjects.isEmpty()) {
            *error = QStringLiteral("--account needs at least one --subject");
            return std::nullopt;
        }
        return options;
    }
    if (options.broker.scheme() != QLatin1String("mqtts") || options.broker.host().isEmpty()
        || options.broker.port() <= 0) {
        *error = QStringLiteral("--broker must be mqtts://HOST:PORT");
        return std::nullopt;
    }
    if (options.group.isEmpty() || options.deviceId.isEmpty() || options.subjects.isEmpty()) {
        *error = QStringLiteral("--group, --device-id and at least one --subject are needed");
        return std::nullopt;
    }
    return options;
}
