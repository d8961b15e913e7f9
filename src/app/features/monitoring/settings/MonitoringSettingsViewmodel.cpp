/*
 * Connects the settings screen's QML controls to the subject's MasterSubject session. load() finds
 * the session, by registry id or else through the watched SubjectViewmodel, registers this object
 * under the subject id, and turns the session's change signals into this object's notify signals.
 * While no session is found, every getter falls back to a default and every update does nothing.
 * Light slider drags pass through a TorchDragThrottle timed by m_clock, and a single-shot timer
 * sends the value it holds back. The noise chart and sensitivity slider calls only convert between
 * QML values and the geometry helpers.
 */
#include "features/monitoring/settings/MonitoringSettingsViewmodel.h"

#include "core/ServiceRegistry.h"
#include "features/monitoring/SubjectViewmodel.h"
#include "features/monitoring/settings/NoiseChartGeometry.h"
#include "features/monitoring/settings/VolumeSliderGeometry.h"

#include <cmath>

namespace {

// The light slider's value as the torch's percentage: its whole part of value × 100.
int percentOf(double position)
{
    // Clamps to 0–1 first, so 1.2 gives 100 and -0.1 gives 0, while 0.29 still gives 29.
    return VolumeSliderGeometry::thresholdOf(position);
}

} // namespace

MonitoringSettingsViewmodel::MonitoringSettingsViewmodel(QObject* parent)
    : BaseViewModel(parent)
{
    // The throttle's times are this clock's elapsed milliseconds, so it must be running before the
    // first drag.
    m_clock.start();
    // One shot per waiting value: dragTorch() starts it only when a value waits and the timer is
    // idle.
    m_torchTimer.setSingleShot(true);
    connect(&m_torchTimer, &QTimer::timeout, this, &MonitoringSettingsViewmodel::sendWaitingTorch);
}

MonitoringSettingsViewmodel::~MonitoringSettingsViewmodel()
{
    // Removes the registry entry only if load() made one, so the registry keeps no pointer to a
    // destroyed object.
    unregister();
}

MonitoringSettingsViewmodel* MonitoringSettingsViewmodel::registered(const QString& subjectId)
{
    return ServiceRegistry::instance().getIfRegistered<MonitoringSettingsViewmodel>(subjectId).get();
}

void MonitoringSettingsViewmodel::setSubjectId(const QString& subjectId)
{
    // Setting the same id again emits nothing.
    if (m_subjectId == subjectId)
        return;
    m_subjectId = subjectId;
    Q_EMIT subjectIdChanged();
}

void MonitoringSettingsViewmodel::load()
{
    // A call after the session was found does nothing. While none was found, each call looks
    // again, and disposal stops it for good.
    if (isDisposed() || m_subject)
        return;
    auto& registry = ServiceRegistry::instance();
    // qobject_cast gives null when the object registered as BaseSubject is no MasterSubject, which
    // then falls through to the watched subject below.
    m_subject = qobject_cast<MasterSubject*>(registry.getIfRegistered<BaseSubject>(m_subjectId).get());
    // Opened without its dialog (a route of its own): the watched subject's session will do.
    if (!m_subject) {
        if (SubjectViewmodel* watched = SubjectViewmodel::registered(m_subjectId))
            m_subject = watched->masterSubject();
    }
    if (!m_registered) {
        // The no-op deleter keeps the registry from deleting this object, whose life QML and its
        // parent own. m_registered, set from the call's result, keeps a repeated load() from
        // registering twice and tells unregister() whether to remove the entry.
        m_registered = registry.registerSingletonSafe(
            std::shared_ptr<MonitoringSettingsViewmodel>(this, [](MonitoringSettingsViewmodel*) {}), m_subjectId);
    }
    // Without a session the view model stays registered, but every property shows its fallback.
    if (!m_subject)
        return;
    MasterSubject* session = m_subject;
    // Both signals feed the one menuSettingsChanged, since every menu property is derived from
    // both values.
    for (auto changed : { &MasterSubject::capabilitiesChanged, &MasterSubject::supportsSaveModeChanged })
        listen(session, changed, this, [this] { Q_EMIT menuSettingsChanged(); });
    listen(session, &MasterSubject::motionDetectionSettingsChanged, this,
        [this] { Q_EMIT motionIntensityIndexChanged(); });
    listen(session, &MasterSubject::videoQualityChanged, this, [this] { Q_EMIT videoQualityHdChanged(); });
    // Read once here; nothing else in this class sets the switch from the unit's torch.
    m_lightIntensityChecked = session->torchBrightnessValue() != 0;
    // Every notify fires once so that bindings read before load() pick up the session's values.
    Q_EMIT subjectChanged();
    Q_EMIT menuSettingsChanged();
    Q_EMIT lightIntensityCheckedChanged();
    Q_EMIT motionIntensityIndexChanged();
    Q_EMIT videoQualityHdChanged();
}

MonitorSettingsMenuSettings MonitoringSettingsViewmodel::menuSettings() const
{
    if (!m_subject)
        return {};
    return MonitorSettingsMenuSettings::from(m_subject->capabilities(), m_subject->supportsSaveMode());
}

QStringList MonitoringSettingsViewmodel::tiles() const
{
    QStringList names;
    for (const MonitorSettingsMenuSettings::Tile tile : menuSettings().tiles())
        names.append(MonitorSettingsMenuSettings::tileName(tile));
    return names;
}

int MonitoringSettingsViewmodel::motionIntensityIndex() const
{
    const MotionDetectionIntensity intensity
        = m_subject ? m_subject->motionDetectionSettings().motionDetectionIntensity : MotionDetectionIntensity::medium;
    return int(intensity);
}

bool MonitoringSettingsViewmodel::videoQualityHd() const
{
    // Without a session the switch reads as HD.
    return !m_subject || m_subject->videoQuality() == VideoQuality::hd;
}

void MonitoringSettingsViewmodel::updateLightIntensityChecked(bool checked)
{
    if (isDisposed())
        return;
    if (m_lightIntensityChecked != checked) {
        m_lightIntensityChecked = checked;
        Q_EMIT lightIntensityCheckedChanged();
    }
    // Turning on sends nothing: the torch changes only once the slider moves.
    if (checked)
        return;
    // Stopping the timer first keeps a held-back drag value from turning the torch on again after
    // the 0 goes.
    m_torchTimer.stop();
    if (m_subject)
        m_subject->updateTorch(0);
    updateShowPreview(false);
}

void MonitoringSettingsViewmodel::updateShowPreview(bool show)
{
    if (isDisposed() || m_showPreview == show)
        return;
    m_showPreview = show;
    Q_EMIT showPreviewChanged();
}

void MonitoringSettingsViewmodel::dragTorch(double position)
{
    if (isDisposed())
        return;
    // change() returns the percentage to send at once, or holds it back. Example: last sent at
    // 1000 ms, a drag at 1040 ms is held, dueAt() is 1100, so the timer starts for 60 ms; the max
    // with 0 keeps a late clock from giving a negative interval.
    sendTorch(m_torchThrottle.change(percentOf(position), m_clock.elapsed()));
    if (const std::optional<qint64> due = m_torchThrottle.dueAt(); due && !m_torchTimer.isActive())
        m_torchTimer.start(int(std::max<qint64>(0, *due - m_clock.elapsed())));
}

void MonitoringSettingsViewmodel::releaseTorch(double position)
{
    if (isDisposed())
        return;
    // Stopped before the release so that a held value cannot arrive after the final one.
    m_torchTimer.stop();
    sendTorch(m_torchThrottle.release(percentOf(position), m_clock.elapsed()));
}

void MonitoringSettingsViewmodel::sendWaitingTorch()
{
    if (isDisposed())
        return;
    // due() sends nothing when no value waits or the interval has not yet passed.
    sendTorch(m_torchThrottle.due(m_clock.elapsed()));
}

void MonitoringSettingsViewmodel::sendTorch(std::optional<int> value)
{
    if (value && m_subject)
        m_subject->updateTorch(*value);
}

void MonitoringSettingsViewmodel::updateVideoQuality(bool hd)
{
    if (!isDisposed() && m_subject)
        m_subject->updateVideoQuality(hd ? VideoQuality::hd : VideoQuality::basic);
}

void MonitoringSettingsViewmodel::updateMotionDetectionIntensity(int index)
{
    // Indices outside the enum's low-to-high range are dropped rather than cast.
    if (isDisposed() || !m_subject || index < int(MotionDetectionIntensity::low)
        || index > int(MotionDetectionIntensity::high))
        return;
    m_subject->updateMotionDetectionIntensity(MotionDetectionIntensity(index));
}

bool MonitoringSettingsViewmodel::releaseSensitivity(double position, double track)
{
    // The negated test also rejects a NaN track. The track is only checked; the position alone
    // gives the threshold, so 0.45 sends 45.
    if (isDisposed() || !m_subject || !(track > 0))
        return false;
    m_subject->updateAudioThreshold(VolumeSliderGeometry::thresholdOf(position));
    return true;
}

QVariantMap MonitoringSettingsViewmodel::noiseChart(
    double width, double height, int threshold, const QVariantList& history) const
{
    QList<int> values;
    // Entries that toInt() cannot read become 0, which the chart draws as a hidden dot.
    values.reserve(history.size());
    for (const QVariant& value : history)
        values.append(value.toInt());
    const NoiseChartGeometry chart = NoiseChartGeometry::of(width, height, threshold, values);
    // The dots stand on the baseline above the timeline strip, one column per 12 points.
    const double baseline = height - NoiseChartGeometry::kTimelineHeight;
    QVariantList dots;
    for (const NoiseChartGeometry::Dot& dot : chart.dots) {
        const char* kind = dot.kind == NoiseChartGeometry::DotKind::loud ? "loud"
            : dot.kind == NoiseChartGeometry::DotKind::quiet             ? "quiet"
                                                                         : "hidden";
        // With a height of 172 the baseline is 120, so row 0 sits at y 108 and row 1 at y 96;
        // column 3 sits at x 36.
        dots.append(QVariantMap { { QStringLiteral("x"), dot.column * NoiseChartGeometry::kPitch },
            { QStringLiteral("y"), baseline - (dot.row + 1) * NoiseChartGeometry::kPitch },
            { QStringLiteral("kind"), QLatin1String(kind) } });
    }
    return { { QStringLiteral("rows"), chart.rows }, { QStringLiteral("columns"), chart.columns },
        { QStringLiteral("dots"), dots } };
}

double MonitoringSettingsViewmodel::sensitivityPosition(int threshold) const
{
    return VolumeSliderGeometry::positionOf(threshold);
}

double MonitoringSettingsViewmodel::sensitivityDrag(double x, double track, double previous) const
{
    return VolumeSliderGeometry::dragTo(x, track, previous);
}

QString MonitoringSettingsViewmodel::sensitivityLevel(double position) const
{
    return VolumeSliderGeometry::levelName(VolumeSliderGeometry::levelOf(position));
}

void MonitoringSettingsViewmodel::unregister()
{
    if (!m_registered)
        return;
    ServiceRegistry::instance().unregisterInstance<MonitoringSettingsViewmodel>(this);
    m_registered = false;
}

void MonitoringSettingsViewmodel::onDispose()
{
    // Stopping the timer keeps a held torch value from going out after disposal.
    m_torchTimer.stop();
    unregister();
}
