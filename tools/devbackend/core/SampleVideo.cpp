/*
 * Creates the sample video by running gst-launch-1.0 and waiting for it. The tool writes to a
 * ".part" file, which is then renamed into place. A non-empty file at the target counts as done,
 * so the tool runs only when the file is missing or empty.
 */
#include "core/SampleVideo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

bool SampleVideo::ensure(const QString& dataDir, QString* error)
{
    const QString target = QDir(dataDir).filePath(relativePath());
    // QFileInfo reports size 0 for a missing file, so an empty file and a missing one both lead to
    // regeneration.
    if (QFileInfo(target).size() > 0)
        return true;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Written beside the target and renamed, so an interrupted run never leaves a truncated video.
    const QString partial = target + QStringLiteral(".part");
    QProcess gst;
    gst.setProcessChannelMode(QProcess::MergedChannels);
    // The pipeline makes 90 video frames at 30 per second, which is three seconds, plus a sine
    // tone, and both are fed into the muxer named "mux". The -e option ends the streams properly
    // on shutdown so the muxer can finish the file.
    gst.start(QStringLiteral("gst-launch-1.0"),
        { QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=90"),
            QStringLiteral("pattern=ball"), QStringLiteral("!"),
            QStringLiteral("video/x-raw,width=320,height=240,framerate=30/1"), QStringLiteral("!"),
            QStringLiteral("vp8enc"), QStringLiteral("deadline=1"), QStringLiteral("!"), QStringLiteral("webmmux"),
            QStringLiteral("name=mux"), QStringLiteral("!"), QStringLiteral("filesink"),
            QStringLiteral("location=") + partial, QStringLiteral("audiotestsrc"), QStringLiteral("num-buffers=130"),
            QStringLiteral("wave=sine"), QStringLiteral("!"), QStringLiteral("audioconvert"), QStringLiteral("!"),
            QStringLiteral("vorbisenc"), QStringLiteral("!"), QStringLiteral("mux.") });
    // Waits at most 60 s. A timeout, a crash or a non-zero exit all land here, with the tool's
    // merged output and the process error text as the reason.
    if (!gst.waitForFinished(60 * 1000) || gst.exitStatus() != QProcess::NormalExit || gst.exitCode() != 0) {
        *error = QStringLiteral("gst-launch-1.0 could not make the sample video: %1")
                     .arg(QString::fromLocal8Bit(gst.readAll()).trimmed() + gst.errorString());
        QFile::remove(partial);
        return false;
    }
    // The target, empty or absent at this point, is removed first because QFile::rename does not
    // overwrite an existing file.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        *error = QStringLiteral("Cannot move the sample video into %1").arg(target);
        return false;
    }
    return true;
}
