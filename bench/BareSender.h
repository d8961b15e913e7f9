#pragma once

#include "BarePair.h"

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

// The sending end of the bare pair in a process of its own (the benchmark started with
// --bare-sender), so the receiving end's process pays for receiving alone. It prints its offer and
// candidates on standard output, a line each, takes the answer and the receiver's candidates on
// standard input, and stops at the end of its input.
class BareSender {
public:
    static int run()
    {
        BareSender sender;
        return sender.exchange();
    }

private:
    BareSender()
    {
        const QString description = BarePair::media(QStringLiteral("sender."), QStringLiteral("sender."))
            + QStringLiteral(" webrtcbin name=sender bundle-policy=max-bundle");
        m_pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
        m_sender = gst_bin_get_by_name(GST_BIN(m_pipeline), "sender");
        BarePair::useLoopback(m_sender);
        g_signal_connect(m_sender, "on-ice-candidate", G_CALLBACK(&BareSender::candidate), this);
    }
    ~BareSender()
    {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_sender);
        gst_object_unref(m_pipeline);
    }

    int exchange()
    {
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
        GstWebRTCSessionDescription* offer = BarePair::call(m_sender, "create-offer", "offer");
        BarePair::apply(m_sender, "set-local-description", offer);
        {
            // The candidates gathered meanwhile follow the offer they belong to.
            const std::lock_guard lock(m_mutex);
            write(BarePair::toLine("offer", offer));
            for (const QByteArray& line : std::as_const(m_pending))
                write(line);
            m_offered = true;
        }
        gst_webrtc_session_description_free(offer);
        std::string line;
        while (std::getline(std::cin, line)) {
            const QByteArray text = QByteArray::fromStdString(line);
            if (text.startsWith("answer ")) {
                GstWebRTCSessionDescription* answer = BarePair::fromBase64(GST_WEBRTC_SDP_TYPE_ANSWER, text.mid(7));
                BarePair::apply(m_sender, "set-remote-description", answer);
                gst_webrtc_session_description_free(answer);
            } else if (text.startsWith("candidate ")) {
                const int space = text.indexOf(' ', 10);
                g_signal_emit_by_name(
                    m_sender, "add-ice-candidate", text.mid(10, space - 10).toUInt(), text.mid(space + 1).constData());
            }
        }
        return 0;
    }
    static void candidate(GstElement*, guint mLineIndex, gchar* candidate, gpointer self)
    {
        auto* sender = static_cast<BareSender*>(self);
        const QByteArray line = "candidate " + QByteArray::number(mLineIndex) + ' ' + candidate + '\n';
        const std::lock_guard lock(sender->m_mutex);
        if (sender->m_offered)
            write(line);
        else
            sender->m_pending.append(line);
    }
    static void write(const QByteArray& line)
    {
        std::fwrite(line.constData(), 1, line.size(), stdout);
        std::fflush(stdout);
    }

    GstElement* m_pipeline = nullptr;
    GstElement* m_sender = nullptr;
    std::mutex m_mutex;
    bool m_offered = false;
    QList<QByteArray> m_pending;
};
