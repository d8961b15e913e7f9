#include "media/VideoRenderer.h"

VideoRenderer::VideoRenderer(QObject* parent)
    : QObject(parent)
{ }

void VideoRenderer::initialize()
{
    m_frameCount = 0;
    m_lastFrame = QVideoFrame();
}

void VideoRenderer::setVideoSink(QVideoSink* sink)
{
    if (m_sink == sink)
        return;
    m_sink = sink;
    Q_EMIT videoSinkChanged();
}

void VideoRenderer::showFrame(const QVideoFrame& frame)
{
    if (!m_showing)
        return;
    ++m_frameCount;
    m_lastFrame = frame;
    if (m_sink)
        m_sink->setVideoFrame(frame);
    Q_EMIT frameRendered();
}

void VideoRenderer::setShowing(bool showing)
{
    m_showing = showing;
    if (!showing && m_sink)
        m_sink->setVideoFrame(QVideoFrame());
}
