/*
 * Turns the command line into a BackendConfig, or refuses on the first bad option with a one-line
 * reason. QCommandLineParser reads the options, and the values are then checked in a fixed order:
 * port, TLS pair, listen address, plain HTTP only on loopback, test control only on loopback, API
 * keys, data directory, client ids, e-mail suffix, then lifetimes and counts. Each failed check
 * writes error and returns nothing. Options left out keep the defaults that BackendConfig starts
 * with, and help text comes back through helpText with no configuration.
 */
#include "core/BackendOptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Platforms accepted as the PLATFORM= prefix of an API key, compared in lower case; a prefix that
// is not in this list leaves the whole entry as the key.
const QStringList knownPlatforms
    = { u"android"_s, u"ios"_s, u"watchos"_s, u"tvos"_s, u"macos"_s, u"windows"_s, u"web"_s, u"linux"_s };

// Reads an optional lifetime given in seconds into a millisecond field. An absent option leaves
// the default, and a value that is not a whole number, or is zero or negative, refuses. Example:
// --clip-url-ttl 120 stores 120000.
bool readSeconds(const QCommandLineParser& parser, const QString& name, qint64* targetMs, QString* error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const qint64 seconds = parser.value(name).toLongLong(&ok);
    if (!ok || seconds <= 0) {
        *error = QStringLiteral("--%1 needs a positive number of seconds").arg(name);
        return false;
    }
    *targetMs = seconds * 1000;
    return true;
}

// Same rule as readSeconds, for counts, stored without conversion: --pairing-max-failures 0 or abc
// refuses, and 3 stores 3.
bool readCount(const QCommandLineParser& parser, const QString& name, int* target, QString* error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value <= 0) {
        *error = QStringLiteral("--%1 needs a positive whole number").arg(name);
        return false;
    }
    *target = value;
    return true;
}

} // namespace

std::optional<BackendConfig> BackendOptions::parse(const QStringList& arguments, QString* error, QString* helpText)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Development backend of Wimsy Lite: answers the station's REST calls from its own SQLite store.\n"
        "Prints \"listening <base URL>\" once it accepts requests; the API lives under "
        "\"wimsy2-controller/v1/\" below that URL."));
    // Kept as its own object so that isSet can test it after parsing.
    const QCommandLineOption help({ u"h"_s, u"help"_s }, u"Show this help."_s);
    parser.addOption(help);
    parser.addOptions({
        { u"port"_s, u"Port to listen on; 0 (default) picks a free one."_s, u"PORT"_s, u"0"_s },
        { u"listen"_s, u"Address to listen on (default 127.0.0.1). Plain HTTP only on loopback."_s, u"ADDRESS"_s },
        { u"data-dir"_s, u"Directory for the database, pictures and clips (default: the user's data dir)."_s,
            u"DIR"_s },
        { u"tls-cert"_s, u"PEM certificate (chain) for HTTPS."_s, u"FILE"_s },
        { u"tls-key"_s, u"PEM private key of the certificate."_s, u"FILE"_s },
        { u"api-key"_s,
            u"Accepted \"X-API-Key\"; repeatable. PLATFORM= names the platform of devices registering "
            "with it (default macos). Also read from WIMSY_DEVBACKEND_API_KEY."_s,
            u"[PLATFORM=]KEY"_s },
        { u"server-settings"_s,
            u"JSON file answered by GET settings (mqttServer, mqttServers, stunServers, turnServers)."_s, u"FILE"_s },
        { u"test-control"_s, u"Enable the test-control API under \"testcontrol/\" (loopback only)."_s },
        { u"google-client-id"_s,
            u"Client id the identity provider under \"oauth2/\" serves; repeatable (default wimsy-lite-desktop)."_s,
            u"ID"_s },
        { u"access-token-ttl"_s, u"Access token lifetime in seconds (default 900)."_s, u"SECONDS"_s },
        { u"refresh-token-ttl"_s, u"Refresh token lifetime in seconds (default 30 days)."_s, u"SECONDS"_s },
        { u"pairing-code-ttl"_s, u"Pairing code lifetime in seconds (default 600)."_s, u"SECONDS"_s },
        { u"pairing-max-failures"_s,
            u"Failed pairing-code attempts a device may make per window before 429 (default 5)."_s, u"N"_s },
        { u"pairing-failure-window"_s, u"Window of the failed-attempt count in seconds (default 900)."_s,
            u"SECONDS"_s },
        { u"pairing-max-failures-per-minute"_s,
            u"Failed pairing-code attempts of all devices together per minute before 429 (default 30)."_s, u"N"_s },
        { u"clip-url-ttl"_s, u"Lifetime of the signed clip download URLs in seconds (default 3600)."_s, u"SECONDS"_s },
        { u"authorization-code-ttl"_s,
            u"Lifetime of the identity provider's authorization codes in seconds (default 60)."_s, u"SECONDS"_s },
        { u"anonymous-email-suffix"_s,
            u"Suffix of the placeholder e-mail of accounts without one (default @anonymous.wimsy-lite.invalid)."_s,
            u"SUFFIX"_s },
    });
    // Unknown options and options missing their value fail here, with the parser's own text as the
    // reason.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // Help comes before every check below, so --help prints the help even when other values are
    // bad.
    if (parser.isSet(help)) {
        *helpText = parser.helpText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }

    BackendConfig config;
    bool ok = false;
    // The port option defaults to "0", so it always has a value; toUInt refuses negatives, and 0
    // passes on so that a free port is picked when listening.
    const uint port = parser.value(u"port"_s).toUInt(&ok);
    if (!ok || port > 65535) {
        *error = QStringLiteral("--port needs a number from 0 to 65535");
        return std::nullopt;
    }
    config.port = quint16(port);
    config.tlsCertFile = parser.value(u"tls-cert"_s);
    config.tlsKeyFile = parser.value(u"tls-key"_s);
    // Either both files or neither: a certificate without its key refuses, and
    // BackendConfig::tls() looks only at the certificate path.
    if (config.tlsCertFile.isEmpty() != config.tlsKeyFile.isEmpty()) {
        *error = QStringLiteral("--tls-cert and --tls-key go together");
        return std::nullopt;
    }
    if (parser.isSet(u"listen"_s) && !config.listenAddress.setAddress(parser.value(u"listen"_s))) {
        *error = QStringLiteral("--listen needs an IP address");
        return std::nullopt;
    }
    if (!config.listenAddress.isLoopback() && !config.tls()) {
        *error = QStringLiteral("Plain HTTP is served on loopback only; give --tls-cert and --tls-key");
        return std::nullopt;
    }
    config.testControl = parser.isSet(u"test-control"_s);
    if (config.testControl && !config.listenAddress.isLoopback()) {
        *error = QStringLiteral("--test-control is only allowed on a loopback address");
        return std::nullopt;
    }

    // Keys from the command line come first, and the environment variable's key is added after
    // them; at least one key in all is required.
    QStringList keys = parser.values(u"api-key"_s);
    const QString fromEnvironment = QProcessEnvironment::systemEnvironment().value(u"WIMSY_DEVBACKEND_API_KEY"_s);
    if (!fromEnvironment.isEmpty())
        keys.append(fromEnvironment);
    for (const QString& entry : keys) {
        BackendConfig::ApiKey key { u"macos"_s, entry };
        const qsizetype equals = entry.indexOf(u'=');
        // Example: "IOS=abc" becomes platform ios with key abc. "abc" and "team=abc" are taken
        // whole as macos keys, and so is "=abc", since the "=" must come after position 0.
        if (equals > 0 && knownPlatforms.contains(entry.left(equals).toLower())) {
            key.platform = entry.left(equals).toLower();
            key.key = entry.mid(equals + 1);
        }
        // "android=" leaves an empty key and refuses, as does an empty --api-key value; an empty
        // environment variable was already skipped above.
        if (key.key.isEmpty()) {
            *error = QStringLiteral("--api-key needs a non-empty key");
            return std::nullopt;
        }
        config.apiKeys.append(key);
    }
    if (config.apiKeys.isEmpty()) {
        *error = QStringLiteral("Give the accepted API key with --api-key or WIMSY_DEVBACKEND_API_KEY");
        return std::nullopt;
    }

    config.dataDir = parser.value(u"data-dir"_s);
    if (config.dataDir.isEmpty()) {
        config.dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/wimsy-devbackend");
    }
    // Made absolute against the working directory at start-up, so later users of the path do not
    // depend on the current directory.
    config.dataDir = QDir(config.dataDir).absolutePath();
    config.serverSettingsFile = parser.value(u"server-settings"_s);
    if (parser.isSet(u"google-client-id"_s)) {
        // Given ids replace the default list instead of adding to it, and one empty value among
        // them refuses.
        config.googleClientIds = parser.values(u"google-client-id"_s);
        if (config.googleClientIds.contains(QString())) {
            *error = QStringLiteral("--google-client-id needs a non-empty id");
            return std::nullopt;
        }
    }
    if (parser.isSet(u"anonymous-email-suffix"_s)) {
        config.anonymousEmailSuffix = parser.value(u"anonymous-email-suffix"_s);
        // Only a suffix that contains "@" is accepted, such as "@example.invalid"; a value that is
        // given but empty also refuses.
        if (config.anonymousEmailSuffix.isEmpty() || !config.anonymousEmailSuffix.contains(u'@')) {
            *error = QStringLiteral("--anonymous-email-suffix must contain \"@\"");
            return std::nullopt;
        }
    }

    // Evaluated left to right and stopped at the first failure, so error holds only the reason for
    // the first bad lifetime or count.
    if (!readSeconds(parser, u"access-token-ttl"_s, &config.accessTokenTtlMs, error)
        || !readSeconds(parser, u"refresh-token-ttl"_s, &config.refreshTokenTtlMs, error)
        || !readSeconds(parser, u"pairing-code-ttl"_s, &config.pairingCodeTtlMs, error)
        || !readSeconds(parser, u"pairing-failure-window"_s, &config.pairingFailureWindowMs, error)
        || !readSeconds(parser, u"clip-url-ttl"_s, &config.clipUrlTtlMs, error)
        || !readSeconds(parser, u"authorization-code-ttl"_s, &config.authorizationCodeTtlMs, error)
        || !readCount(parser, u"pairing-max-failures"_s, &config.pairingMaxFailures, error)
        || !readCount(parser, u"pairing-max-failures-per-minute"_s, &config.pairingMaxFailuresPerMinute, error))
        return std::nullopt;
    return config;
}
