/*
 * Reads numbers out of SDP text line by line. firstInMedia walks the lines, keeps track of whether
 * the current m-section has the wanted media kind, and passes the rest of each matching attribute
 * line to a callback, stopping at the first number the callback returns. find collects every
 * rtpmap payload type of the encoding in order; for H264 it then looks up each one's fmtp
 * parameters and prefers the first acceptable one. extensionId returns the extmap id whose URI
 * matches exactly.
 */
#include "media/SdpPayloadTypes.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace {

// The first number that `numberOf` reads from an attribute line "a=<attribute>:<rest>" of the
// m-line of the media kind.
std::optional<int> firstInMedia(const QString& sdp, const QString& media, const QString& attribute,
    const std::function<std::optional<int>(const QString& rest)>& numberOf)
{
    // False until the first m-line, so session-level attributes are never read.
    bool inMedia = false;
    const QString prefix = QStringLiteral("a=") + attribute + QLatin1Char(':');
    for (QString line : sdp.split(QLatin1Char('\n'))) {
        // Trimming also removes the '\r' of CRLF line endings.
        line = line.trimmed();
        if (line.startsWith(QLatin1String("m="))) {
            // For example, "m=video 9 UDP/TLS/RTP/SAVPF 96 97" gives "video". Every later m-line
            // sets the flag again, so all sections of that kind are searched and the rest are
            // skipped.
            inMedia = line.mid(2).section(QLatin1Char(' '), 0, 0) == media;
            continue;
        }
        if (!inMedia || !line.startsWith(prefix))
            continue;
        // A callback that returns nothing lets the scan go on; the first number ends it.
        if (const auto number = numberOf(line.mid(prefix.size())))
            return number;
    }
    return std::nullopt;
}

std::optional<int> leadingNumber(const QString& rest)
{
    bool ok = false;
    // "3" or, with a direction, "3/sendrecv".
    const int number = rest.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('/'), 0, 0).toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// The parameters of the format line "a=fmtp:<pt> key=value;key=value" of this payload type, keys in
// lower case.
QHash<QString, QString> formatParameters(const QString& sdp, const QString& media, int payloadType)
{
    QHash<QString, QString> parameters;
    // Lines for other payload types are passed over. Returning a number stops at the first fmtp
    // line of this one.
    firstInMedia(sdp, media, QStringLiteral("fmtp"), [&](const QString& rest) -> std::optional<int> {
        if (leadingNumber(rest) != payloadType)
            return std::nullopt;
        // For example, "102 packetization-mode=1;profile-level-id=42e01f" gives packetization-mode
        // → 1 and profile-level-id → 42e01f. A pair without '=' gets an empty value.
        for (const QString& pair : rest.section(QLatin1Char(' '), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            parameters.insert(
                pair.section(QLatin1Char('='), 0, 0).trimmed().toLower(), pair.section(QLatin1Char('='), 1).trimmed());
        }
        return payloadType;
    });
    return parameters;
}

// Non-interleaved H264 in a profile the decoder takes: constrained baseline and baseline, main,
// high (the first byte of "profile-level-id"; absent means baseline).
bool isPreferredH264(const QHash<QString, QString>& parameters)
{
    if (parameters.value(QStringLiteral("packetization-mode")) != QLatin1String("1"))
        return false;
    // For example, "42e01f" gives "42", and a missing value counts as "42".
    const QString profile
        = parameters.value(QStringLiteral("profile-level-id"), QStringLiteral("42")).left(2).toLower();
    return profile == QLatin1String("42") || profile == QLatin1String("4d") || profile == QLatin1String("64");
}

} // namespace

std::optional<int> SdpPayloadTypes::find(const QString& sdp, const QString& media, const QString& encodingName)
{
    QList<int> payloadTypes;
    firstInMedia(sdp, media, QStringLiteral("rtpmap"), [&](const QString& rest) -> std::optional<int> {
        // For example, "96 VP8/90000" gives "VP8", which is compared with the wanted encoding
        // ignoring case.
        const QString encoding = rest.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('/'), 0, 0);
        if (encoding.compare(encodingName, Qt::CaseInsensitive) == 0) {
            if (const auto number = leadingNumber(rest))
                payloadTypes.append(*number);
        }
        return std::nullopt; // every line of the m-line is read
    });
    // No rtpmap line of that encoding in a matching section gives no payload type.
    if (payloadTypes.isEmpty())
        return std::nullopt;
    if (encodingName.compare(QLatin1String("H264"), Qt::CaseInsensitive) == 0) {
        // Candidates stay in SDP order, so the earliest acceptable one wins; each check reads the
        // whole SDP again.
        for (const int payloadType : payloadTypes) {
            if (isPreferredH264(formatParameters(sdp, media, payloadType)))
                return payloadType;
        }
    }
    // The fallback is the first one listed, which for H264 applies when none is acceptable.
    return payloadTypes.first();
}

std::optional<int> SdpPayloadTypes::extensionId(const QString& sdp, const QString& media, const QString& uri)
{
    return firstInMedia(sdp, media, QStringLiteral("extmap"), [&](const QString& rest) -> std::optional<int> {
        // Only the second word is compared, case-sensitively, so parameters after the URI do not
        // prevent a match.
        if (rest.section(QLatin1Char(' '), 1, 1) != uri)
            return std::nullopt;
        return leadingNumber(rest);
    });
}
