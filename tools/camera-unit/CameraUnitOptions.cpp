/*
 * Turns the command line into a CameraUnitOptions, or into nothing plus an error text. Every
 * option is first declared and handed to a QCommandLineParser, and process() deals with --help and
 * unknown options. After that, each value is read and checked in turn, so the first bad option is
 * the one reported. Defaults come from the option declarations, from the camera pair filled in
 * when none is given, and from a fresh UUID for the device id. Backend and pairing rules come
 * last, because they depend on several options at once.
 */
#include "CameraUnitOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUuid>

namespace {

// Accepts two or three colon-separated parts with a non-empty id and one of three orientations.
// For example, "0:back:torch" gives id "0", orientation "back" and torch "torch"; "1:front" gets
// torch "none"; "2:side" and "0:back:torch:x" give nullopt. The torch part itself is taken as
// written.
std::optional<Camera> parseCamera(const QString& text)
{
    // ID:ORIENTATION[:TORCH]
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3 || parts[0].isEmpty())
        return std::nullopt;
    const QString orientation = parts[1];
    if (orientation != QLatin1String("front") && orientation != QLatin1String("back")
        && orientation != QLatin1String("other"))
        return std::nullopt;
    return Camera { parts[0], orientation, parts.size() == 3 ? parts[2] : QStringLiteral("none") };
}

} // namespace

// Returns the filled options, or nullopt after writing the reason to error; error may be null, in
// which case the reason is dropped.
std::optional<CameraUnitOptions> CameraUnitOptions::parse(const QCoreApplication& application, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A simulated camera unit: announces itself on the group's discovery topic, reports its status "
                       "for its subjects and applies the station's controls. Events are printed as JSON lines."));
    parser.addHelpOption();
    const QCommandLineOption broker(
        QStringLiteral("broker"), QStringLiteral("mqtt://HOST:PORT or mqtts://HOST:PORT."), QStringLiteral("url"));
    const QCommandLineOption caFile(QStringLiteral("ca-file"),
        QStringLiteral("Trusted CA certificate (PEM) for the broker and the backend."), QStringLiteral("file"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Broker user name."), QStringLiteral("name"));
    const QCommandLineOption password(
        QStringLiteral("password"), QStringLiteral("Broker password."), QStringLiteral("text"));
    const QCommandLineOption group(
        QStringLiteral("group"), QStringLiteral("The account's group id."), QStringLiteral("id"));
    const QCommandLineOption deviceId(QStringLiteral("device-id"),
        QStringLiteral("This unit's device id (default: a new UUID)."), QStringLiteral("id"));
    // An option declared with a fourth argument has a default value, which parser.value() returns
    // when the option is absent. Options declared without one read as an empty string.
    const QCommandLineOption name(
        QStringLiteral("name"), QStringLiteral("Device name."), QStringLiteral("name"), QStringLiteral("Camera unit"));
    const QCommandLineOption subject(
        QStringLiteral("subject"), QStringLiteral("A subject this unit watches; repeatable."), QStringLiteral("id"));
    const QCommandLineOption coreVersion(QStringLiteral("core-version"), QStringLiteral("Announced core version."),
        QStringLiteral("x.y.z"), QStringLiteral("1.0.0"));
    const QCommandLineOption appVersion(QStringLiteral("app-version"), QStringLiteral("Announced application version."),
        QStringLiteral("version"), QStringLiteral("3.0.0"));
    const QCommandLineOption platform(QStringLiteral("platform"), QStringLiteral("Announced platform."),
        QStringLiteral("name"), QStringLiteral("android"));
    const QCommandLineOption rejectCalls(QStringLiteral("reject-calls"),
        QStringLiteral("Refuse calls to monitor with this reason (isMaster, isSlave, inBackground, unimplemented); "
                       "without it a call starts monitoring the subject."),
        QStringLiteral("reason"));
    const QCommandLineOption audioSource(QStringLiteral("audio-source"),
        QStringLiteral("GStreamer source description whose level is reported."), QStringLiteral("description"),
        QStringLiteral("audiotestsrc is-live=true wave=pink-noise volume=0.01"));
    const QCommandLineOption syntheticAudio(QStringLiteral("synthetic-audio"),
        QStringLiteral("Report a computed level curve instead of a GStreamer source."));
    const QCommandLineOption audioInterval(QStringLiteral("audio-interval"),
        QStringLiteral("Milliseconds between audio level reports."), QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption camera(QStringLiteral("camera"),
        QStringLiteral("A camera as ID:ORIENTATION[:TORCH] (front, back, other); repeatable. "
                       "Default: 0:back:torch and 1:front."),
        QStringLiteral("camera"));
    const QCommandLineOption battery(QStringLiteral("battery"), QStringLiteral("Battery level in percent."),
        QStringLiteral("level"), QStringLiteral("80"));
    const QCommandLineOption batteryState(QStringLiteral("battery-state"),
        QStringLiteral("unplugged, charging, full or unknown."), QStringLiteral("state"), QStringLiteral("charging"));
    const QCommandLineOption connectivity(QStringLiteral("connectivity"),
        QStringLiteral("Network kind reported (edge, 3g, lte, 5g, wifi, ethernet...)."), QStringLiteral("type"),
        QStringLiteral("wifi"));
    const QCommandLineOption videoCodec(QStringLiteral("video-codec"),
        QStringLiteral("Codec of the picture sent to stations: VP8 or H264."), QStringLiteral("codec"),
        QStringLiteral("VP8"));
    const QCommandLineOption iceAddress(QStringLiteral("ice-address"),
        QStringLiteral("A local address ICE gathers candidates on; repeatable. Default: the comma-separated "
                       "WIMSY_ICE_LOCAL_ADDRESSES, else the machine's own choice (without loopback)."),
        QStringLiteral("address"));
    // --script, --synthetic-audio and --end-with-input take no value; only whether they were given
    // is read, through isSet().
    const QCommandLineOption script(QStringLiteral("script"), QStringLiteral("Read commands as JSON lines on stdin."));
    const QCommandLineOption endWithInput(QStringLiteral("end-with-input"),
        QStringLiteral("With --script: leave (saying bye) when standard input ends."));
    const QCommandLineOption backend(QStringLiteral("backend"),
        QStringLiteral("Development backend root URL: register this unit there."), QStringLiteral("url"));
    const QCommandLineOption apiKey(
        QStringLiteral("api-key"), QStringLiteral("The backend's X-API-Key."), QStringLiteral("key"));
    const QCommandLineOption pairingCode(QStringLiteral("pairing-code"),
        QStringLiteral("Join the account that handed out this code."), QStringLiteral("code"));
    const QCommandLineOption pairingRole(QStringLiteral("pairing-role"),
        QStringLiteral("With --backend: pair on the account's pairing topic as the device that enters the code "
                       "(consumer, needs --pairing-code) or as the one that hands out a code (producer)."),
        QStringLiteral("role"));
    const QCommandLineOption pairingAnswer(QStringLiteral("pairing-answer"),
        QStringLiteral("How the producer answers a request: accept, decline, or script (a {\"pairing\":\"accept\"} "
                       "or {\"pairing\":\"decline\"} command)."),
        QStringLiteral("answer"), QStringLiteral("accept"));
    const QCommandLineOption toneVolume(QStringLiteral("tone-volume"),
        QStringLiteral("Volume of the 440 Hz tone sent to stations, 0 to 1 (0: digital silence, still sent)."),
        QStringLiteral("volume"), QStringLiteral("0.4"));
    // Only the options added here are recognised by process(); any other option on the command
    // line is reported by the parser itself.
    parser.addOptions({ broker, caFile, user, password, group, deviceId, name, subject, coreVersion, appVersion,
        platform, rejectCalls, audioSource, syntheticAudio, audioInterval, camera, battery, batteryState, connectivity,
        videoCodec, iceAddress, script, endWithInput, backend, apiKey, pairingCode, pairingRole, pairingAnswer,
        toneVolume });
    // Parses the arguments and handles --help and parse errors before any value below is read.
    parser.process(application);

    // Lets each check end with return fail(...), setting the error text only when a pointer was
    // given.
    const auto fail = [error](const QString& text) -> std::optional<CameraUnitOptions> {
        if (error)
            *error = text;
        return std::nullopt;
    };

    CameraUnitOptions options;
    options.broker = QUrl(parser.value(broker));
    if (!options.broker.isValid() || options.broker.port() <= 0
        || (options.broker.scheme() != QLatin1String("mqtt") && options.broker.scheme() != QLatin1String("mqtts")))
        return fail(QStringLiteral("--broker must be mqtt://HOST:PORT or mqtts://HOST:PORT"));
    options.caFile = parser.value(caFile);
    options.user = parser.value(user);
    options.password = parser.value(password);
    options.groupId = parser.value(group);
    // Without --device-id, each run announces a new id, written as a bare UUID without braces.
    options.deviceId
        = parser.isSet(deviceId) ? parser.value(deviceId) : QUuid::createUuid().toString(QUuid::WithoutBraces);
    options.name = parser.value(name);
    options.subjectIds = parser.values(subject);
    options.coreVersion = parser.value(coreVersion);
    options.appVersion = parser.value(appVersion);
    options.platform = parser.value(platform);
    // Left empty unless --reject-calls is given; a name that fromWireName does not know is refused
    // rather than ignored.
    if (parser.isSet(rejectCalls)) {
        options.callRejection = fromWireName<MonitoringRejectionReason>(parser.value(rejectCalls));
        if (!options.callRejection)
            return fail(QStringLiteral("--reject-calls: unknown reason ") + parser.value(rejectCalls));
    }
    options.audioSource = parser.value(audioSource);
    options.syntheticAudio = parser.isSet(syntheticAudio);
    bool number = false;
    options.audioIntervalMs = parser.value(audioInterval).toInt(&number);
    // Rejects text that is not a whole number and anything under 50 ms, so "abc" and "20" both
    // fail while "50" passes.
    if (!number || options.audioIntervalMs < 50)
        return fail(QStringLiteral("--audio-interval must be a whole number of at least 50"));
    // Cameras keep the order they were given on the command line, and the first malformed one
    // stops the parse.
    for (const QString& text : parser.values(camera)) {
        const auto parsed = parseCamera(text);
        if (!parsed)
            return fail(QStringLiteral("--camera must be ID:ORIENTATION[:TORCH], not ") + text);
        options.cameras.append(*parsed);
    }
    // The two default cameras apply only when no --camera was given at all; a single --camera
    // replaces both of them.
    if (options.cameras.isEmpty())
        options.cameras = { Camera { QStringLiteral("0"), QStringLiteral("back"), QStringLiteral("torch") },
            Camera { QStringLiteral("1"), QStringLiteral("front"), QStringLiteral("none") } };
    // Only whole-number form is checked here, so "80" passes and "80%" fails.
    options.batteryLevel = parser.value(battery).toInt(&number);
    if (!number)
        return fail(QStringLiteral("--battery must be a whole number"));
    options.batteryState = parser.value(batteryState);
    options.connectivity = parser.value(connectivity);
    // Upper-casing lets "vp8" and "h264" through, stored as "VP8" and "H264".
    options.videoCodec = parser.value(videoCodec).toUpper();
    if (options.videoCodec != QLatin1String("VP8") && options.videoCodec != QLatin1String("H264"))
        return fail(QStringLiteral("--video-codec must be VP8 or H264"));
    options.iceAddresses = parser.isSet(iceAddress)
        ? parser.values(iceAddress)
        : qEnvironmentVariable("WIMSY_ICE_LOCAL_ADDRESSES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& address : options.iceAddresses)
        address = address.trimmed();
    // Both ends are allowed, so 0 and 1 pass while 1.5 or "loud" fail.
    options.toneVolume = parser.value(toneVolume).toDouble(&number);
    if (!number || options.toneVolume < 0 || options.toneVolume > 1)
        return fail(QStringLiteral("--tone-volume must be a number from 0 to 1"));
    options.script = parser.isSet(script);
    options.endWithInput = parser.isSet(endWithInput);

    // An absent --pairing-role reads as empty and matches neither name, and the isSet test keeps
    // that case from being reported as an error. The role then keeps the value CameraUnitOptions
    // starts with.
    const QString role = parser.value(pairingRole);
    if (role == QLatin1String("consumer"))
        options.pairingRole = PairingRole::consumer;
    else if (role == QLatin1String("producer"))
        options.pairingRole = PairingRole::producer;
    else if (parser.isSet(pairingRole))
        return fail(QStringLiteral("--pairing-role must be consumer or producer"));
    // This option has the default "accept", so a value is always present. "script" is accepted
    // only together with --script, since the answer must arrive as a scripted command.
    const QString answer = parser.value(pairingAnswer);
    if (answer == QLatin1String("accept"))
        options.pairingAnswer = PairingAnswer::accept;
    else if (answer == QLatin1String("decline"))
        options.pairingAnswer = PairingAnswer::decline;
    else if (answer == QLatin1String("script") && options.script)
        options.pairingAnswer = PairingAnswer::script;
    else
        return fail(QStringLiteral("--pairing-answer must be accept, decline or script (with --script)"));

    // The backend rules apply only when --backend is given. Without it, a pairing role is refused
    // and --group becomes required.
    if (parser.isSet(backend)) {
        options.backend = QUrl(parser.value(backend));
        if (!options.backend.isValid())
            return fail(QStringLiteral("--backend must be a URL"));
        if (!options.backend.path().endsWith(QLatin1Char('/')))
            options.backend.setPath(options.backend.path() + QLatin1Char('/'));
        options.apiKey = parser.value(apiKey);
        options.pairingCode = parser.value(pairingCode);
        // Only a producer may start without a code: the backend then makes it an account of its own.
        if (options.pairingCode.isEmpty() && options.pairingRole != PairingRole::producer)
            return fail(QStringLiteral("--backend needs --pairing-code (or --pairing-role producer)"));
    } else if (options.pairingRole != PairingRole::none) {
        return fail(QStringLiteral("--pairing-role needs --backend and --api-key"));
    } else if (options.groupId.isEmpty()) {
        // Only reached when there is no backend and no pairing role, so --group is the sole source
        // of the group id on this path.
        return fail(QStringLiteral("--group is required (or --backend with --pairing-code)"));
    }
    return options;
}
