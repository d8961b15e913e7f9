#pragma once

#include "BareMediaCounter.h"
#include "BarePair.h"

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QProcess>

// The receiving end of the bare pair in this process, its sender in a child process (this program
// started with --bare-sender, see BareSender), signalled over the child's standard streams: the floor
// of receiving one stream, measured as the station is, with the camera unit in a process of its own.
class BareReceiver : public BareMediaCounter {
public:
    BareReceiver()
    {
        m_pipeline = gst_pipeline_new(nullptr);
        m_receiver = gst_element_factory_make("webrtcbin", "receiver");
        gst_util_set_object_arg(G_OBJECT(m_receiver), "bundle-policy", "max-bundle");
        gst_bin_add(GST_BIN(m_pipeline), GST_ELEMENT(gst_object_ref(m_receiver)));
        BarePair::useLoopback(m_receiver);
        g_signal_connect(m_receiver, "on-ice-candidate", G_CALLBACK(&BareReceiver::candidate), this);
        decodeFrom(m_receiver);
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
        m_sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_sender, &QProcess::readyReadStandardOutput, &m_context, [this] { readSender(); });
        m_sender.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--bare-sender") });
    }
    ~BareReceiver()
    {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_receiver);
        gst_object_unref(m_pipeline);
        m_sender.closeWriteChannel();
        if (!m_sender.waitForFinished(5000))
            m_sender.kill();
        m_sender.waitForFinished(1000);
    }

private:
    void readSender()
    {
        while (m_sender.canReadLine()) {
            const QByteArray line = m_sender.readLine().trimmed();
            if (line.startsWith("offer ")) {
                GstWebRTCSessionDescription* offer = BarePair::fromBase64(GST_WEBRTC_SDP_TYPE_OFFER, line.mid(6));
                BarePair::apply(m_receiver, "set-remote-description", offer);
                gst_webrtc_session_description_free(offer);
                GstWebRTCSessionDescription* answer = BarePair::call(m_receiver, "create-answer", "answer");
                BarePair::apply(m_receiver, "set-local-description", answer);
                m_sender.write(BarePair::toLine("answer", answer));
                gst_webrtc_session_description_free(answer);
                for (const QByteArray& pending : std::as_const(m_pendingCandidates))
                    addCandidate(pending);
                m_pendingCandidates.clear();
                m_offered = true;
            } else if (line.startsWith("candidate ")) {
                if (m_offered)
                    addCandidate(line);
                else
                    m_pendingCandidates.append(line);
            }
        }
    }
    void addCandidate(const QByteArray& line)
    {
        const int space = line.indexOf(' ', 10);
        g_signal_emit_by_name(
            m_receiver, "add-ice-candidate", line.mid(10, space - 10).toUInt(), line.mid(space + 1).constData());
    }
    // From webrtcbin's thread: the line is written from this thread's event loop.
    static void candidate(GstElement*, guint mLineIndex, gchar* candidate, gpointer self)
    {
        auto* receiver = static_cast<BareReceiver*>(self);
        const QByteArray line = "candidate " + QByteArray::number(mLineIndex) + ' ' + candidate + '\n';
        QMetaObject::invokeMethod(
            &receiver->m_context, [receiver, line] { receiver->m_sender.write(line); }, Qt::QueuedConnection);
    }

    GstElement* m_pipeline = nullptr;
    GstElement* m_receiver = nullptr;
    QProcess m_sender;
    bool m_offered = false;
    QList<QByteArray> m_pendingCandidates;
    // Ends the queued writes with the receiver (declared last: dies first).
    QObject m_context;
};
