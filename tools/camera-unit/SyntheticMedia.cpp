/*
 * Builds pipeline description strings for the test picture and the tone, and attaches a buffer
 * probe that stamps the current time into each I420 frame while a shared flag holds true. The flag
 * is loaded on every buffer, so its owner can switch stamping while the pipeline runs. The probe
 * takes no ownership of the flag, which must outlive it.
 */
#include "SyntheticMedia.h"

#include "FrameStamp.h"

#include <QDateTime>

QString SyntheticMedia::pictureDescription(const QString& pattern, const QString& sourceProperties)
{
    // The caps fix size, rate and the I420 format, so stampProbe can treat the buffer's first
    // bytes as luma rows kWidth bytes apart.
    return QStringLiteral("videotestsrc name=source is-live=true pattern=%1 %2 "
                          "! video/x-raw,width=%3,height=%4,framerate=%5/1,format=I420 ! identity name=stamp")
        .arg(pattern, sourceProperties)
        .arg(kWidth)
        .arg(kHeight)
        .arg(kFramesPerSecond);
}

QString SyntheticMedia::toneDescription(double volume, const QString& sourceProperties)
{
    // Without dithering a volume of 0 stays digital silence.
    return QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=%1 %2 ! audioconvert dithering=none "
                          "! audioresample ! audio/x-raw,rate=%3,channels=1")
        .arg(volume)
        .arg(sourceProperties)
        .arg(kToneRate);
}

void SyntheticMedia::stampFrames(GstElement* stamp, const std::atomic<bool>* stamping)
{
    GstPad* pad = gst_element_get_static_pad(stamp, "src");
    // The const_cast only passes the flag through gpointer; the probe only loads it. No destroy
    // function is given, so the probe never frees the flag.
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER, &SyntheticMedia::stampProbe, const_cast<std::atomic<bool>*>(stamping), nullptr);
    gst_object_unref(pad);
}

GstPadProbeReturn SyntheticMedia::stampProbe(GstPad*, GstPadProbeInfo* info, gpointer stamping)
{
    if (!static_cast<const std::atomic<bool>*>(stamping)->load())
        return GST_PAD_PROBE_OK;
    // Making the buffer writable may copy it. The result is put back into the probe info so that
    // the stamped copy is what travels downstream.
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        // I420 at this width: the luma plane comes first, one byte per pixel.
        if (map.size >= gsize(kWidth * FrameStamp::kBlock))
            FrameStamp::write(map.data, kWidth, QDateTime::currentMSecsSinceEpoch());
        gst_buffer_unmap(buffer, &map);
    }
    return GST_PAD_PROBE_OK;
}
