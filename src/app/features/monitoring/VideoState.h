#pragma once

#include <QMetaType>

// The parent's three picture and talk-back switches of one subject, as the tile shows them.
struct VideoState {
    Q_GADGET
    Q_PROPERTY(bool videoOn MEMBER videoOn)
    Q_PROPERTY(bool talkOn MEMBER talkOn)
    Q_PROPERTY(bool talkWithVideoOn MEMBER talkWithVideoOn)
public:
    bool videoOn = false;
    bool talkOn = false;
    bool talkWithVideoOn = false;

    static VideoState makeDefault() { return {}; }
    bool operator==(const VideoState&) const = default;
};
Q_DECLARE_METATYPE(VideoState)
