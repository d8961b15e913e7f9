#pragma once

#include "BareMediaCounter.h"

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <QByteArray>
#include <QString>

// A sender and a receiver webrtcbin in one pipeline, signalled directly; the receiver decodes into
// fakesinks. With `receive` false the sender's media run into a fakesink instead: the encoding alone.
// Its static parts also build the two ends of the pair when they run in separate processes.
class BarePair : public BareMediaCounter {
public:
    explicit BarePair(bool receive)
    {
        const QString description = receive
            ? media(QStringLiteral("sender."), QStringLiteral("sender."))
                + QStringLiteral(" webrtcbin name=sender bundle-policy=max-bundle"
                                 " webrtcbin name=receiver bundle-policy=max-bundle")
            : media(QStringLiteral("fakesink sync=false"), QStringLiteral("fakesink sync=false"));
        m_pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
        if (!receive) {
            gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
            return;
        }
        m_sender = gst_bin_get_by_name(GST_BIN(m_pipeline), "sender");
        m_receiver = gst_bin_get_by_name(GST_BIN(m_pipeline), "receiver");
        for (GstElement* webrtc : { m_sender, m_receiver })
            useLoopback(webrtc);
        g_signal_connect(m_sender, "on-ice-candidate", G_CALLBACK(&BarePair::relayCandidate), m_receiver);
        g_signal_connect(m_receiver, "on-ice-candidate", G_CALLBACK(&BarePair::relayCandidate), m_sender);
        decodeFrom(m_receiver);
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
        GstWebRTCSessionDescription* offer = call(m_sender, "create-offer", "offer");
        apply(m_sender, "set-local-description", offer);
        apply(m_receiver, "set-remote-description", offer);
        GstWebRTCSessionDescription* answer = call(m_receiver, "create-answer", "answer");
        apply(m_receiver, "set-local-description", answer);
        apply(m_sender, "set-remote-description", answer);
        gst_webrtc_session_description_free(offer);
        gst_webrtc_session_description_free(answer);
    }
    ~BarePair()
    {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        for (GstElement* element : { m_sender, m_receiver }) {
            if (element)
                gst_object_unref(element);
        }
        gst_object_unref(m_pipeline);
    }

    // The sender's picture and sound, encoded as the camera unit encodes them (a key frame a second),
    // `videoSink` and `audioSink` their ends in a launch line.
    static QString media(const QString& videoSink, const QString& audioSink)
    {
        return QStringLiteral(
            "videotestsrc is-live=true pattern=ball ! video/x-raw,width=640,height=360,framerate=30/1 "
            "! videoconvert ! queue ! vp8enc deadline=1 cpu-used=8 target-bitrate=800000 "
            "keyframe-max-dist=30 error-resilient=partitions ! rtpvp8pay pt=96 "
            "! application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000 ! %1 "
            "audiotestsrc is-live=true wave=sine freq=440 ! audioconvert ! audioresample ! queue "
            "! opusenc ! rtpopuspay pt=111 "
            "! application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000 ! %2")
            .arg(videoSink, audioSink);
    }
    // Candidates on the loopback interface only, as the station and the unit use in the benchmarks.
    static void useLoopback(GstElement* webrtc)
    {
        GObject* agent = nullptr;
        g_object_get(webrtc, "ice-agent", &agent, nullptr);
        gboolean added = FALSE;
        g_signal_emit_by_name(agent, "add-local-ip-address", "127.0.0.1", &added);
        g_object_unref(agent);
    }
    // Emits a description-making signal ("create-offer", "create-answer") and waits for its result.
    static GstWebRTCSessionDescription* call(GstElement* webrtc, const char* signal, const char* field)
    {
        GstPromise* promise = gst_promise_new();
        g_signal_emit_by_name(webrtc, signal, nullptr, promise);
        gst_promise_wait(promise);
        GstWebRTCSessionDescription* description = nullptr;
        gst_structure_get(
            gst_promise_get_reply(promise), field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
        gst_promise_unref(promise);
        return description;
    }
    // Sets a local or remote description and waits until it is set.
    static void apply(GstElement* webrtc, const char* signal, GstWebRTCSessionDescription* description)
    {
        GstPromise* promise = gst_promise_new();
        g_signal_emit_by_name(webrtc, signal, description, promise);
        gst_promise_wait(promise);
        gst_promise_unref(promise);
    }

    // A description as one line of text for the two processes' signalling, and back.
    static QByteArray toLine(const char* kind, GstWebRTCSessionDescription* description)
    {
        gchar* text = gst_sdp_message_as_text(description->sdp);
        const QByteArray line = QByteArray(kind) + ' ' + QByteArray(text).toBase64() + '\n';
        g_free(text);
        return line;
    }
    static GstWebRTCSessionDescription* fromBase64(GstWebRTCSDPType type, const QByteArray& base64)
    {
        GstSDPMessage* sdp = nullptr;
        gst_sdp_message_new_from_text(QByteArray::fromBase64(base64).constData(), &sdp);
        return gst_webrtc_session_description_new(type, sdp);
    }

private:
    static void relayCandidate(GstElement*, guint mLineIndex, gchar* candidate, gpointer other)
    {
        g_signal_emit_by_name(static_cast<GstElement*>(other), "add-ice-candidate", mLineIndex, candidate);
    }

    GstElement* m_pipeline = nullptr;
    GstElement* m_sender = nullptr;
    GstElement* m_receiver = nullptr;
};
