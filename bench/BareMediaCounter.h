/*
 * Counts decoded media from a receiving webrtcbin. The receiver's "pad-added" source pads are
 * handed to WebRtcBin::decodeIncomingPad, which calls count for each decoded pad. count gives each
 * one a fakesink whose buffer probe bumps the video or audio counter. decodeFrom must run before
 * the receiver produces pads, because any pad added earlier is never counted.
 */
#pragma once

#include "media/WebRtcBin.h"

#include <gst/gst.h>

#include <atomic>

// Decodes what a bare receiving webrtcbin gets into fakesinks and counts the decoded pictures and
// sound buffers: the least a receiver can do with a stream.
class BareMediaCounter {
public:
    // Atomic because the probes increment these counters from GStreamer streaming threads while
    // other threads read them.
    std::atomic<int> videoFrames { 0 };
    std::atomic<int> audioBuffers { 0 };

protected:
    void decodeFrom(GstElement* receiver)
    {
        g_signal_connect(receiver, "pad-added", G_CALLBACK(&BareMediaCounter::decode), this);
    }

private:
    static void decode(GstElement* receiver, GstPad* pad, gpointer self)
    {
        if (GST_PAD_DIRECTION(pad) == GST_PAD_SRC)
            WebRtcBin::decodeIncomingPad(receiver, pad, &BareMediaCounter::count, self);
    }
    static void count(GstElement* decodebin, GstPad* pad, void* self)
    {
        const bool video = WebRtcBin::mediaTypeOf(pad).startsWith(QLatin1String("video"));
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        // With sync off, buffers are counted as soon as they are decoded rather than held to the
        // clock, and async off keeps the sink from waiting on preroll.
        g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
        GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_BUFFER,
            video ? &BareMediaCounter::countVideo : &BareMediaCounter::countAudio, self, nullptr);
        // Only the local reference is dropped here; the probe stays on the pad, which the sink
        // keeps.
        gst_object_unref(sinkPad);
        WebRtcBin::attachBranch(decodebin, pad, sink);
    }
    static GstPadProbeReturn countVideo(GstPad*, GstPadProbeInfo*, gpointer self)
    {
        ++static_cast<BareMediaCounter*>(self)->videoFrames;
        return GST_PAD_PROBE_OK;
    }
    static GstPadProbeReturn countAudio(GstPad*, GstPadProbeInfo*, gpointer self)
    {
        ++static_cast<BareMediaCounter*>(self)->audioBuffers;
        return GST_PAD_PROBE_OK;
    }
};
