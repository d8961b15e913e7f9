/*
 * Sends each shown frame to every attached video sink, counts the frames and keeps the last one
 * for sinks attached later. The showing flag lets frames through or drops them, and clearing it
 * blanks every sink.
 */
#include "media/VideoRenderer.h"

VideoRenderer::VideoRenderer(QObject* parent)
    : QObject(parent)
{ }

void VideoRenderer::initialize()
{
    // Only the count and the last frame are reset; sinks and the showing flag stay.
    m_frameCount = 0;
    m_lastFrame = QVideoFrame();
}

void VideoRenderer::setVideoSink(QVideoSink* sink)
{
    // Nothing changes and nothing is signalled when the list already holds just this sink, or is
    // empty for null.
    if (m_sinks.size() == (sink ? 1 : 0) && videoSink() == sink)
        return;
    m_sinks.clear();
    if (sink)
        m_sinks.append(sink);
    Q_EMIT videoSinkChanged();
}

void VideoRenderer::attachSink(QVideoSink* sink)
{
    if (!sink || m_sinks.contains(sink))
        return;
    m_sinks.append(sink);
    // A late sink gets the last frame only while the renderer is showing.
    if (m_showing && m_lastFrame.isValid())
        sink->setVideoFrame(m_lastFrame);
    // The videoSink property is the first sink, so the signal fires only when this sink became it.
    if (m_sinks.size() == 1)
        Q_EMIT videoSinkChanged();
}

void VideoRenderer::detachSink(QVideoSink* sink)
{
    const QVideoSink* first = videoSink();
    m_sinks.removeAll(sink);
    // Removing a sink that was not first leaves the property unchanged and emits nothing.
    if (first != videoSink())
        Q_EMIT videoSinkChanged();
}

void VideoRenderer::showFrame(const QVideoFrame& frame)
{
    if (!m_showing)
        return;
    ++m_frameCount;
    m_lastFrame = frame;
    for (const QPointer<QVideoSink>& sink : std::as_const(m_sinks)) {
        // A destroyed sink shows up as null and is skipped; it stays in the list.
        if (sink)
            sink->setVideoFrame(frame);
    }
    Q_EMIT frameRendered();
}

void VideoRenderer::setShowing(bool showing)
{
    m_showing = showing;
    if (showing)
        return;
    // Sinks get an empty frame, while m_lastFrame and the count are kept.
    for (const QPointer<QVideoSink>& sink : std::as_const(m_sinks)) {
        if (sink)
            sink->setVideoFrame(QVideoFrame());
    }
}
