#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

// A video view of the peer connection: frames decoded by the engine go to every QVideoSink attached
// (the VideoOutputs that show it: a subject's tile and the light preview may show one picture at
// the same time). Frames arrive on the UI loop only; the count lets a test or a benchmark see that
// pictures arrive.
class VideoRenderer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(int frameCount READ frameCount NOTIFY frameRendered)
public:
    explicit VideoRenderer(QObject* parent = nullptr);

    void initialize();
    // The first sink; setting it replaces every sink attached.
    QVideoSink* videoSink() const { return m_sinks.isEmpty() ? nullptr : m_sinks.first().data(); }
    void setVideoSink(QVideoSink* sink);
    // A further view of the same picture; it gets the last frame at once.
    Q_INVOKABLE void attachSink(QVideoSink* sink);
    Q_INVOKABLE void detachSink(QVideoSink* sink);

    // Shows the frame; a renderer that shows nothing drops frames until shown again.
    void showFrame(const QVideoFrame& frame);
    // Shows nothing: the view goes blank and later frames are dropped until `setShowing(true)`.
    void setShowing(bool showing);
    bool isShowing() const { return m_showing; }

    int frameCount() const { return m_frameCount; }
    QSize lastFrameSize() const { return m_lastFrame.size(); }
    // The frame shown last (empty when none): what a benchmark reads the picture's time from.
    const QVideoFrame& lastFrame() const { return m_lastFrame; }

Q_SIGNALS:
    void videoSinkChanged();
    void frameRendered();

private:
    QList<QPointer<QVideoSink>> m_sinks;
    bool m_showing = false;
    int m_frameCount = 0;
    QVideoFrame m_lastFrame;
};
