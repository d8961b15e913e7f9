#pragma once

#include "core/BaseViewModel.h"
#include "features/monitoring/MasterSubject.h"
#include "features/monitoring/settings/MonitorSettingsMenuSettings.h"
#include "features/monitoring/settings/TorchDragThrottle.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Drives the camera unit's settings screen of one subject and the setting dialogs it opens: which
// tiles show, the light dialog's own switches, and the controls whose values QML cannot hand to
// the session itself. The session is the one registered as BaseSubject under the subject id; the
// view model registers itself there too while the screen shows (unless one is registered already),
// so the dialogs and the noise sensitivity screen find it.
class MonitoringSettingsViewmodel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString subjectId READ subjectId WRITE setSubjectId NOTIFY subjectIdChanged)
    // Null until load() found the session.
    Q_PROPERTY(MasterSubject* subject READ subject NOTIFY subjectChanged)
    Q_PROPERTY(bool lightIntensityChecked READ lightIntensityChecked NOTIFY lightIntensityCheckedChanged)
    Q_PROPERTY(bool showPreview READ showPreview NOTIFY showPreviewChanged)
    Q_PROPERTY(bool isMotionDetectionSupported READ isMotionDetectionSupported NOTIFY menuSettingsChanged)
    Q_PROPERTY(bool supportsSaveMode READ supportsSaveMode NOTIFY menuSettingsChanged)
    Q_PROPERTY(bool isAudioAnalysisSupported READ isAudioAnalysisSupported NOTIFY menuSettingsChanged)
    // The names of the tiles shown, in order ("noiseSensitivity", "motionDetection", …).
    Q_PROPERTY(QStringList tiles READ tiles NOTIFY menuSettingsChanged)
    // The motion intensity as the segmented choice counts it: low 0, medium 1, high 2.
    Q_PROPERTY(int motionIntensityIndex READ motionIntensityIndex NOTIFY motionIntensityIndexChanged)
    Q_PROPERTY(bool videoQualityHd READ videoQualityHd NOTIFY videoQualityHdChanged)
public:
    explicit MonitoringSettingsViewmodel(QObject* parent = nullptr);
    ~MonitoringSettingsViewmodel() override;

    // The one registered for the subject, if any.
    static MonitoringSettingsViewmodel* registered(const QString& subjectId);

    const QString& subjectId() const { return m_subjectId; }
    void setSubjectId(const QString& subjectId);
    MasterSubject* subject() const { return m_subject; }
    bool lightIntensityChecked() const { return m_lightIntensityChecked; }
    bool showPreview() const { return m_showPreview; }
    MonitorSettingsMenuSettings menuSettings() const;
    bool isMotionDetectionSupported() const { return menuSettings().isMotionDetectionSupported; }
    bool supportsSaveMode() const { return menuSettings().supportsSaveMode; }
    bool isAudioAnalysisSupported() const { return menuSettings().isAudioAnalysisSupported; }
    QStringList tiles() const;
    int motionIntensityIndex() const;
    bool videoQualityHd() const;

    // Finds the session and registers the view model under the subject id; the light switch starts
    // on when the unit's torch is on.
    Q_INVOKABLE void load();

    // Light off also turns the torch off and hides the preview; light on sends nothing.
    Q_INVOKABLE void updateLightIntensityChecked(bool checked);
    Q_INVOKABLE void updateShowPreview(bool show);
    // The light slider (0 to 1) while it is dragged: at most one torch control per 100 ms.
    Q_INVOKABLE void dragTorch(double position);
    // The light slider let go: its final value goes unless it went already.
    Q_INVOKABLE void releaseTorch(double position);

    Q_INVOKABLE void updateVideoQuality(bool hd);
    Q_INVOKABLE void updateMotionDetectionIntensity(int index);
    // The noise sensitivity slider let go at `position` of its track: the threshold goes to the
    // unit. A slider without a track (0 or less long) sends nothing; answers whether it sent.
    Q_INVOKABLE bool releaseSensitivity(double position, double track);

    // For the noise chart: its dots in an area this large, as {x, y, kind} of each dot's top-left
    // corner (kind "loud", "quiet", or "hidden" for a silent moment), plus rows and columns.
    Q_INVOKABLE QVariantMap noiseChart(double width, double height, int threshold, const QVariantList& history) const;
    // For the sensitivity slider: where a drag puts the handle, what it sends, and its badge.
    Q_INVOKABLE double sensitivityPosition(int threshold) const;
    Q_INVOKABLE double sensitivityDrag(double x, double track, double previous) const;
    Q_INVOKABLE QString sensitivityLevel(double position) const;

Q_SIGNALS:
    void subjectIdChanged();
    void subjectChanged();
    void lightIntensityCheckedChanged();
    void showPreviewChanged();
    void menuSettingsChanged();
    void motionIntensityIndexChanged();
    void videoQualityHdChanged();

protected:
    void onDispose() override;

private:
    void sendTorch(std::optional<int> value);
    void sendWaitingTorch();
    void unregister();

    QString m_subjectId;
    QPointer<MasterSubject> m_subject;
    bool m_lightIntensityChecked = false;
    bool m_showPreview = false;
    bool m_registered = false;
    TorchDragThrottle m_torchThrottle;
    QElapsedTimer m_clock;
    QTimer m_torchTimer;
};
