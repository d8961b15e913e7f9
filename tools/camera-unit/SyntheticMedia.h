#pragma once

#include <QString>

#include <gst/gst.h>

#include <atomic>

// The unit's own picture and sound, as its peer connections send them and its clips record them: a
// moving test picture of 640×360 at 30 frames a second with the wall-clock time stamped into each
// frame (FrameStamp), and a 440 Hz tone.
class SyntheticMedia {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;
    static constexpr int kFramesPerSecond = 30;
    static constexpr int kToneRate = 48000;

    // A live videotestsrc named "source" with the given pattern ("ball" moves, "black" is a disabled
    // camera), then an element named "stamp" whose frames carry the time; extra properties (such as
    // num-buffers) go to the source.
    static QString pictureDescription(const QString& pattern, const QString& sourceProperties = QString());
    // A live sine tone at the volume (0 to 1), mono at kToneRate; extra properties go to the source.
    static QString toneDescription(double volume, const QString& sourceProperties = QString());
    // Stamps every frame that leaves the element (the "stamp" above) while stamping holds true.
    static void stampFrames(GstElement* stamp, const std::atomic<bool>* stamping);

private:
    static GstPadProbeReturn stampProbe(GstPad* pad, GstPadProbeInfo* info, gpointer stamping);
};
