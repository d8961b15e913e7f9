#pragma once

#include "messaging/model/SessionDescriptionMessage.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

typedef struct _GstBuffer GstBuffer;
typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstPromise GstPromise;
typedef struct _GstStructure GstStructure;
typedef struct _GstWebRTCSessionDescription GstWebRTCSessionDescription;

// What every user of webrtcbin needs around it: promises answered on the Qt event loop, and the
// parts of session descriptions that signalling reads.
class WebRtcBin {
public:
    using Reply = std::function<void(const GstStructure* reply)>;

    // A promise whose reply (a copy, or null) reaches `then` on the receiver's event loop, unless
    // `isCurrent` says by then that the engine connection it belongs to has been replaced. webrtcbin
    // answers promises on its own threads. The receiver must outlive the engine connection.
    static GstPromise* promise(QObject* receiver, std::function<bool()> isCurrent, Reply then);
    // The error text of a promise reply, if it holds one.
    static std::optional<QString> replyError(const GstStructure* reply);

    // Limits ICE to the named local addresses (none: libnice's own choice). libnice leaves loopback
    // out unless it is named.
    static void useLocalAddresses(GstElement* webrtc, const QStringList& addresses);
    // Sends transport-wide congestion feedback every `intervalMs` instead of on every picture's last
    // packet, as browser engines do (a tenth of a second): the sender estimates as well, and the
    // receiver's RTP session wakes a third as often.
    static void paceTransportFeedback(GstElement* webrtc, int intervalMs);

    // For webrtcbin's "pad-added", on its streaming thread: decodes a new incoming stream with a
    // decodebin next to webrtcbin, whose raw pads go to onDecodedPad(decodebin, pad, data).
    using DecodedPadHandler = void (*)(GstElement* decodebin, GstPad* pad, void* data);
    static void decodeIncomingPad(GstElement* webrtc, GstPad* pad, DecodedPadHandler onDecodedPad, void* data);
    // Adds a branch (a bin with a "sink" pad) next to the decodebin and links the decoded pad to it.
    static void attachBranch(GstElement* decodebin, GstPad* pad, GstElement* branch);
    // The media type name of a pad's caps ("video/x-raw", "audio/x-raw", …).
    static QString mediaTypeOf(GstPad* pad);
    // The loudest sample of a buffer of signed 16-bit sound, from 0 to 1.
    static double peakOf(GstBuffer* buffer);

    // The wire form: type upper-cased ("OFFER", "ANSWER") and the SDP text.
    static SessionDescriptionMessage toMessage(const GstWebRTCSessionDescription* description);
    // The media id ("a=mid") of an m-line of the local description: webrtcbin gives candidates without it.
    static std::optional<QString> localMid(GstElement* webrtc, int mLineIndex);
    // "a=ice-ufrag" of the remote description, if there is one: it changes when the peer starts over.
    static std::optional<QString> remoteUfrag(GstElement* webrtc);
    // The same of a description's SDP text, if it parses.
    static std::optional<QString> ufragOf(const QString& sdp);
};
