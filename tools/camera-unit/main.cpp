#include "BackendRegistration.h"
#include "CameraUnit.h"
#include "CameraUnitOptions.h"
#include "EventLog.h"
#include "GStreamerAudioLevelSource.h"
#include "ScriptInput.h"
#include "SignalWatcher.h"
#include "SyntheticAudioLevelSource.h"

#include "backend/model/monitoring/Capabilities.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

QString capabilitiesOf(const CameraUnitOptions& options)
{
    Capabilities capabilities;
    capabilities.cameras = options.cameras;
    capabilities.codecs = { options.videoCodec, QStringLiteral("OPUS") };
    capabilities.isMotionDetectionSupported = true;
    capabilities.isAudioAnalysisSupported = true;
    return QString::fromUtf8(capabilities.toJson());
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
        if (!audio->start(options.audioIntervalMs))
            audio.reset();
    }
    if (!audio) {
        audio = std::make_unique<SyntheticAudioLevelSource>();
        audio->start(options.audioIntervalMs);
    }

    std::unique_ptr<CameraUnit> unit;
    SignalWatcher signalWatcher;
    bool stopping = false;
    // Ctrl+C, SIGTERM or (with --end-with-input) the end of the script: leave once, saying bye.
    const auto stop = [&] {
        if (stopping)
            return;
        stopping = true;
        if (unit)
            unit->leave();
        else
            QCoreApplication::exit(0);
    };
    QObject::connect(&signalWatcher, &SignalWatcher::stopRequested, &application, stop);
    std::unique_ptr<ScriptInput> script;
    const auto startUnit = [&] {
        unit = std::make_unique<CameraUnit>(options, *audio);
        QObject::connect(
            unit.get(), &CameraUnit::finished, &application, [](int code) { QCoreApplication::exit(code); });
        if (options.script) {
            script = std::make_unique<ScriptInput>();
            QObject::connect(script.get(), &ScriptInput::command, unit.get(), &CameraUnit::runCommand);
            if (options.endWithInput)
                QObject::connect(script.get(), &ScriptInput::ended, &application, stop);
        }
        unit->start();
    };

    std::unique_ptr<BackendRegistration> registration;
    if (options.backend.isValid() && !options.backend.isEmpty()) {
        registration = std::make_unique<BackendRegistration>(BackendRegistration::Request { options.backend,
            options.apiKey, options.caFile, QStringLiteral("Camera unit (simulated)"), options.name,
            capabilitiesOf(options), options.pairingCode });
        QObject::connect(registration.get(), &BackendRegistration::registered, &application,
            [&](const QString& deviceId, const QString& groupId) {
                options.deviceId = deviceId;
                options.groupId = groupId;
                EventLog::write({ { "event", "registered" }, { "deviceId", deviceId.toStdString() },
                    { "groupId", groupId.toStdString() } });
                startUnit();
            });
        QObject::connect(registration.get(), &BackendRegistration::failed, &application, [](const QString& text) {
            EventLog::write({ { "event", "registrationFailed" }, { "error", text.toStdString() } });
            QCoreApplication::exit(3);
        });
        registration->run();
    } else {
        startUnit();
    }
    const int code = application.exec();
    unit.reset();
    return code;
}
