/*
 * Entry point of the headless probe. main parses the options, then either hands off to runAccount,
 * which drives an AccountProbe through the station's registered services, or builds the group mode
 * itself. That mode sets up an MQTT provider, a device discoverer, and one MasterSubject with its
 * SessionProbe per subject id. Both modes run the event loop until a stop signal, a "quit" script
 * command or, with --end-with-input, the end of standard input. Teardown after the loop releases
 * the probes before the objects they watch.
 */
#include "AccountProbe.h"
#include "EventLog.h"
#include "ProbeOptions.h"
#include "ScriptInput.h"
#include "SessionProbe.h"
#include "SignalWatcher.h"

#include "app/Dependencies.h"
#include "backend/model/server/ServerSettingsResponse.h"
#include "backend/storage/FileSecretStore.h"
#include "backend/storage/PreferenceStore.h"
#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "discovery/DeviceDiscovererImpl.h"
#include "features/monitoring/MasterSubject.h"
#include "messaging/MqttProvider.h"

#include <QCoroCore>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>

namespace {

using Json = nlohmann::ordered_json;

// The group's settings as the backend would hand them to this station; a subject makes them a
// subject session's (role master).
MqttSettings settingsOf(const ProbeOptions& options, std::optional<QString> subjectId = std::nullopt)
{
    auto server = std::make_shared<ServerSettingsResponse>();
    server->mqttServer = Server { options.broker.host(), options.password, 1883, options.broker.port(), options.user,
        std::nullopt, std::nullopt };
    MqttSettings settings;
    settings.serverSettings = server;
    settings.deviceId = options.deviceId;
    settings.groupId = options.group;
    settings.appVersion = QStringLiteral(WIMSY_VERSION);
    settings.platform = QStringLiteral("linux");
    if (subjectId) {
        settings.subjectId = subjectId;
        settings.role = DeviceRole::master;
    }
    return settings;
}

} // namespace

// The account mode: the station's own services and the monitoring view models.
int runAccount(QGuiApplication& application, const ProbeOptions& options)
{
    initDependencies();
    QObject::connect(MqttProvider::mqttProvider().get(), &MqttProvider::connectionStateChanged, &application,
        [](BrokerConnectionState state) {
            if (state == BrokerConnectionState::connected)
                EventLog::write({ { "event", "connected" } });
        });
    AccountProbe probe(options.account, qEnvironmentVariable("WIMSY_PROBE_PASSWORD"), options.subjects);
    // A failed start ends the event loop with exit code 3, distinct from 2 for bad options; a
    // successful start leaves the loop running.
    QCoro::connect(probe.start(), &application, [](bool started) {
        if (!started)
            QCoreApplication::exit(3);
    });
    auto stop = [&] {
        probe.stop();
        QCoreApplication::quit();
    };
    SignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &SignalWatcher::stopRequested, &application, stop);
    std::unique_ptr<ScriptInput> script;
    if (options.script) {
        script = std::make_unique<ScriptInput>();
        QObject::connect(script.get(), &ScriptInput::command, &application, [&](const Json& command) {
            // {"quit":true} stops the probe; every other command, including one without "quit",
            // goes to the probe.
            if (command.value("quit", false))
                stop();
            else
                probe.command(command);
        });
        if (options.endWithInput)
            QObject::connect(script.get(), &ScriptInput::ended, &application, stop);
    }
    const int code = QCoreApplication::exec();
    // stop() runs again after the loop, which also covers exits that did not pass through the stop
    // lambda, such as a failed start.
    probe.stop();
    return code;
}

int main(int argc, char* argv[])
{
    // Headless: the sessions' renderers count pictures, nothing is drawn.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("wimsy-station-probe"));

    QString error;
    const auto parsed = ProbeOptions::parse(application, &error);
    if (!parsed) {
        std::fprintf(stderr, "wimsy-station-probe: %s\n", qPrintable(error));
        return 2;
    }
    const ProbeOptions& options = *parsed;
    // The variable is set before initVariant and any service is created here, so it is already in
    // place when they start.
    if (!options.caFile.isEmpty())
        qputenv("WIMSY_CA_FILE", options.caFile.toLocal8Bit());
    // The station's log lines go to standard error; standard output carries only the events.
    initVariant(BuildVariant::development());
    if (!options.account.isEmpty()) {
        // Account mode returns here; resetting the registry after runAccount releases its services
        // while the application object still exists.
        const int code = runAccount(application, options);
        ServiceRegistry::instance().reset();
        return code;
    }

    // The video-recorded switch is a preference; the probe keeps its preferences for its own run.
    QTemporaryDir preferencesDir;
    // QTemporaryDir removes its directory when preferencesDir goes out of scope at the end of
    // main, so both files last only for this run.
    const auto preferences = std::make_shared<PreferenceStore>(preferencesDir.filePath(QStringLiteral("settings.ini")),
        std::make_shared<FileSecretStore>(preferencesDir.filePath(QStringLiteral("secrets.json"))));

    const auto provider = MqttProvider::mqttProvider();
    QObject::connect(provider.get(), &MqttProvider::connectionStateChanged, &application, [](BrokerConnectionState state) {
        if (state == BrokerConnectionState::connected)
            EventLog::write({ { "event", "connected" } });
    });
    auto discoverer = std::make_shared<DeviceDiscovererImpl>();
    discoverer->setSettings(settingsOf(options));

    std::vector<std::unique_ptr<MasterSubject>> subjects;
    std::map<QString, std::unique_ptr<SessionProbe>> sessions;
    for (const QString& subjectId : options.subjects) {
        auto subject = std::make_unique<MasterSubject>(preferences);
        subject->setSettings(settingsOf(options, subjectId));
        // The lambda holds its own copy of the discoverer's shared_ptr, keeping it alive while the
        // subject keeps the lambda. A subject not yet discovered yields nullopt.
        subject->deviceIdForSubject = [discoverer](const QString& id) -> std::optional<QString> {
            const auto unit = discoverer->getSlaveDevice(id);
            return unit ? std::optional(unit->deviceId) : std::nullopt;
        };
        // SessionProbe keeps only a raw pointer, and the subjects vector owns the session, which
        // is why teardown clears sessions first.
        sessions[subjectId] = std::make_unique<SessionProbe>(subjectId, subject.get());
        subjects.push_back(std::move(subject));
    }

    auto stop = [&] {
        for (auto& [id, session] : sessions)
            session->subject().dispose();
        QCoreApplication::quit();
    };
    SignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &SignalWatcher::stopRequested, &application, stop);

    std::unique_ptr<ScriptInput> script;
    if (options.script) {
        script = std::make_unique<ScriptInput>();
        QObject::connect(script.get(), &ScriptInput::command, &application, [&](const Json& command) {
            if (command.value("quit", false)) {
                stop();
                return;
            }
            // Example: {"subject":"s1","call":"updateTorch","args":[40]} reaches s1's SessionProbe
            // and writes a "called" line with result null. Without "args", an empty list is
            // passed, so the same call becomes a scriptError with "missing argument 1".
            const std::string subjectId = command.value("subject", "");
            const auto found = sessions.find(QString::fromStdString(subjectId));
            if (found == sessions.end() || !command.contains("call") || !command["call"].is_string()) {
                EventLog::write({ { "event", "scriptError" }, { "command", command },
                    { "reason", "needs a known \"subject\" and a \"call\"" } });
                return;
            }
            const std::string call = command["call"].get<std::string>();
            try {
                const Json result = found->second->call(call, command.value("args", Json::array()));
                EventLog::write({ { "event", "called" }, { "subject", subjectId }, { "call", call }, { "result", result } });
            } catch (const std::exception& failure) {
                EventLog::write({ { "event", "scriptError" }, { "command", command }, { "reason", failure.what() } });
            }
        });
        if (options.endWithInput)
            QObject::connect(script.get(), &ScriptInput::ended, &application, stop);
    }

    const int code = QCoreApplication::exec();
    // Probes go before the sessions they point at. The discoverer's last reference goes once the
    // subjects, whose lambdas hold copies, are gone, and the service registry is reset last.
    sessions.clear();
    subjects.clear();
    discoverer.reset();
    ServiceRegistry::instance().reset();
    return code;
}
