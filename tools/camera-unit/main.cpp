/*
 * Starts the simulated camera unit: it parses the options and exits with 2 on failure, then picks
 * an audio level source, using the synthetic one when asked for it or when the GStreamer source
 * fails to start. With no backend URL the unit starts at once. With one, the unit first registers
 * and takes its device and group ids from the result, then optionally pairs; a producer deletes
 * its pairing code and starts only once the deletion is reported. Script commands that arrive
 * before the unit exists are queued and replayed when it starts. A stop request makes the unit
 * leave, and the unit's finished signal ends the event loop with its code.
 */
#include "BackendRegistration.h"
#include "CameraUnit.h"
#include "CameraUnitOptions.h"
#include "EventLog.h"
#include "GStreamerAudioLevelSource.h"
#include "ScriptInput.h"
#include "SignalWatcher.h"
#include "SyntheticAudioLevelSource.h"
#include "UnitMqttClient.h"
#include "UnitPairing.h"

#include "backend/model/monitoring/Capabilities.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

QString capabilitiesOf(const CameraUnitOptions& options)
{
    // The capabilities list the configured cameras and two codecs, the chosen video codec and
    // OPUS, and claim motion detection and audio analysis.
    Capabilities capabilities;
    capabilities.cameras = options.cameras;
    capabilities.codecs = { options.videoCodec, QStringLiteral("OPUS") };
    capabilities.isMotionDetectionSupported = true;
    capabilities.isAudioAnalysisSupported = true;
    return QString::fromUtf8(capabilities.toJson());
}

UnitMqttClient::Settings connectionOf(const CameraUnitOptions& options)
{
    return { options.broker, options.caFile, options.user, options.password, QString() };
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("wimsy-camera-unit"));

    QString error;
    auto parsed = CameraUnitOptions::parse(application, &error);
    if (!parsed) {
        std::fprintf(stderr, "wimsy-camera-unit: %s\n", qPrintable(error));
        return 2;
    }
    CameraUnitOptions options = std::move(*parsed);

    std::unique_ptr<AudioLevelSource> audio;
    if (!options.syntheticAudio) {
        audio = std::make_unique<GStreamerAudioLevelSource>(options.audioSource);
        // A source that fails to start is dropped, so the block below replaces it with the
        // synthetic one.
        if (!audio->start(options.audioIntervalMs))
            audio.reset();
    }
    if (!audio) {
        audio = std::make_unique<SyntheticAudioLevelSource>();
        audio->start(options.audioIntervalMs);
    }

    std::unique_ptr<CameraUnit> unit;
    std::optional<BackendSession> session;
    SignalWatcher signalWatcher;
    bool stopping = false;
    // Ctrl+C, SIGTERM or (with --end-with-input) the end of the script: leave once, saying bye.
    const auto stop = [&] {
        if (stopping)
            return;
        stopping = true;
        // With a unit running, the exit is left to its finished signal, which is connected in
        // startUnit; without one, the loop ends now with code 0.
        if (unit)
            unit->leave();
        else
            QCoreApplication::exit(0);
    };
    QObject::connect(&signalWatcher, &SignalWatcher::stopRequested, &application, stop);

    std::unique_ptr<UnitPairing> pairing;
    // Commands that arrive before the unit runs wait for it, except the answer to a pairing request.
    std::vector<nlohmann::ordered_json> waiting;
    std::unique_ptr<ScriptInput> script;
    if (options.script) {
        script = std::make_unique<ScriptInput>();
        QObject::connect(script.get(), &ScriptInput::command, &application, [&](const nlohmann::ordered_json& command) {
            // A pairing answer goes straight to the pairing, even before the unit runs. It is
            // logged as a script error when there is no pairing, when the answer is not the string
            // "accept" or "decline", or when decide refuses it.
            if (command.contains("pairing")) {
                const auto answer = command.at("pairing");
                if (!pairing || !answer.is_string() || (answer != "accept" && answer != "decline")
                    || !pairing->decide(answer == "accept"))
                    EventLog::write({ { "event", "scriptError" }, { "command", command },
                        { "error", "no pairing request to answer with accept or decline" } });
            } else if (unit) {
                unit->runCommand(command);
            } else {
                // Queued in arrival order and replayed by startUnit.
                waiting.push_back(command);
            }
        });
        if (options.endWithInput)
            QObject::connect(script.get(), &ScriptInput::ended, &application, stop);
    }
    const auto startUnit = [&] {
        // The unit keeps a reference to the audio source, which therefore has to outlive it.
        unit = std::make_unique<CameraUnit>(options, *audio);
        // A session exists only when registration ran first.
        if (session)
            unit->setBackendSession(*session);
        QObject::connect(
            unit.get(), &CameraUnit::finished, &application, [](int code) { QCoreApplication::exit(code); });
        unit->start();
        // std::exchange empties the queue before replaying it, so each waiting command runs once.
        for (const auto& command : std::exchange(waiting, {}))
            unit->runCommand(command);
    };

    std::unique_ptr<BackendRegistration> registration;
    // An invalid or empty backend URL skips registration and pairing entirely.
    if (options.backend.isValid() && !options.backend.isEmpty()) {
        const bool pairs = options.pairingRole != CameraUnitOptions::PairingRole::none;
        const bool produces = options.pairingRole == CameraUnitOptions::PairingRole::producer;
        registration = std::make_unique<BackendRegistration>(BackendRegistration::Request { options.backend,
            options.apiKey, options.caFile, QStringLiteral("Camera unit (simulated)"), options.name,
            capabilitiesOf(options), options.pairingCode, produces });
        // `pairs` and `produces` end with this block; the handler runs later, from the event loop.
        QObject::connect(registration.get(), &BackendRegistration::registered, &application,
            [&, pairs, produces](const BackendSession& account, const QString& code) {
                session = account;
                // The registered ids replace the ones from the options, so both the pairing and
                // the unit use them.
                options.deviceId = account.deviceId;
                options.groupId = account.groupId;
                EventLog::write({ { "event", "registered" }, { "deviceId", account.deviceId.toStdString() },
                    { "groupId", account.groupId.toStdString() } });
                if (!pairs) {
                    startUnit();
                    return;
                }
                // The pairing receives the code handed back by registration.
                pairing = std::make_unique<UnitPairing>(
                    UnitPairing::Settings { connectionOf(options), options.deviceId, options.groupId, options.name,
                        options.platform, options.pairingRole, options.pairingAnswer, code });
                QObject::connect(pairing.get(), &UnitPairing::paired, &application, [&, code, produces] {
                    // The producer's code has served: it goes before the unit runs.
                    if (produces)
                        registration->deleteCode(code);
                    else
                        startUnit();
                });
                QObject::connect(
                    pairing.get(), &UnitPairing::declined, &application, [] { QCoreApplication::exit(4); });
                pairing->start();
            });
        QObject::connect(registration.get(), &BackendRegistration::codeDeleted, &application, startUnit);
        QObject::connect(
            registration.get(), &BackendRegistration::failed, &application, [pairs](int status, const QString& text) {
                // With pairing, a failure is reported as a pairing failure with the HTTP-style
                // status. Otherwise the error text is reported.
                if (pairs)
                    EventLog::write({ { "event", "pairingFailed" }, { "status", status } });
                else
                    EventLog::write({ { "event", "registrationFailed" }, { "error", text.toStdString() } });
                // Any registration failure ends the tool with code 3.
                QCoreApplication::exit(3);
            });
        registration->run();
    } else {
        startUnit();
    }
    // Returns the code passed to QCoreApplication::exit, from stop, the unit, a decline or a
    // failure.
    const int code = application.exec();
    // The unit is destroyed here, while the audio source, the session and the application still
    // exist.
    unit.reset();
    return code;
}
