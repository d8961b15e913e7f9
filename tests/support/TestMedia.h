#pragma once

#include <QtGlobal>

// Test pictures and tones in place of the camera and microphone, no loudspeaker, and ICE on loopback
// (the only interface a test may count on): for everything that makes a peer connection.
class TestMedia {
public:
    static void use()
    {
        qputenv("WIMSY_VIDEO_SOURCE", "videotestsrc is-live=true pattern=ball");
        qputenv("WIMSY_AUDIO_SOURCE", "audiotestsrc is-live=true wave=sine freq=440 volume=0.5");
        qputenv("WIMSY_AUDIO_SINK", "fakesink sync=false async=false");
        qputenv("WIMSY_ICE_LOCAL_ADDRESSES", "127.0.0.1");
    }
};
