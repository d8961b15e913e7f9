#pragma once

#include <QMetaType>
#include <QString>

// An account change or a new clip, as the push messages announce them to the screens that reload.
struct FcmMessage {
    enum class Kind { SubjectChanged, GroupChanged, CameraChanged, VideoUploaded };

    Kind kind = Kind::GroupChanged;
    // The subject of a VideoUploaded message; empty for the others.
    QString subjectId;

    static FcmMessage subjectChanged() { return { Kind::SubjectChanged, {} }; }
    static FcmMessage groupChanged() { return { Kind::GroupChanged, {} }; }
    static FcmMessage cameraChanged() { return { Kind::CameraChanged, {} }; }
    static FcmMessage videoUploaded(QString subjectId) { return { Kind::VideoUploaded, std::move(subjectId) }; }

    bool operator==(const FcmMessage&) const = default;
};
Q_DECLARE_METATYPE(FcmMessage)
