#include "media/MediaWarmUp.h"

#include <gst/gst.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

MediaWarmUp::MediaWarmUp()
    : m_thread([this] {
          // Below the window's threads: the splash and the screens come first. (Linux keeps a nice
          // value per thread.)
          setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
          run(&m_stop);
      })
{
}

MediaWarmUp::~MediaWarmUp()
{
    m_stop = true;
    m_thread.join();
}

void MediaWarmUp::run(const std::atomic<bool>* stop)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    // Making an element loads its plugin. A DTLS decoder makes the certificate every connection of
    // the process then shares; webrtcbin brings the ICE, RTP and SRTP plugins along.
    static constexpr const char* kElements[]
        = { "dtlsdec", "webrtcbin", "vp8enc", "vp8dec", "rtpvp8pay", "rtpvp8depay", "opusenc", "opusdec", "rtpopuspay",
              "rtpopusdepay", "videotestsrc", "imagefreeze", "audiotestsrc", "videoconvert", "videoscale", "videorate",
              "input-selector", "audioconvert", "audioresample", "appsink", "decodebin", "queue", "tee", "capsfilter" };
    for (const char* name : kElements) {
        if (stop && *stop)
            return;
        if (GstElement* element = gst_element_factory_make(name, nullptr))
            gst_object_unref(gst_object_ref_sink(element));
    }
}
