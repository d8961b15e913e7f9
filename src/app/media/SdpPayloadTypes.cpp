#include "media/SdpPayloadTypes.h"

#include <QStringList>

#include <functional>

namespace {

// The first number that `numberOf` reads from an attribute line "a=<attribute>:<rest>" of the
// m-line of the media kind.
std::optional<int> firstInMedia(const QString& sdp, const QString& media, const QString& attribute,
    const std::function<std::optional<int>(const QString& rest)>& numberOf)
{
    bool inMedia = false;
    const QString prefix = QStringLiteral("a=") + attribute + QLatin1Char(':');
    for (QString line : sdp.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1String("m="))) {
            inMedia = line.mid(2).section(QLatin1Char(' '), 0, 0) == media;
            continue;
        }
        if (!inMedia || !line.startsWith(prefix))
            continue;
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

} // namespace

std::optional<int> SdpPayloadTypes::find(const QString& sdp, const QString& media, const QString& encodingName)
{
    return firstInMedia(sdp, media, QStringLiteral("rtpmap"), [&](const QString& rest) -> std::optional<int> {
        const QString encoding = rest.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('/'), 0, 0);
        if (encoding.compare(encodingName, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return leadingNumber(rest);
    });
}

std::optional<int> SdpPayloadTypes::extensionId(const QString& sdp, const QString& media, const QString& uri)
{
    return firstInMedia(sdp, media, QStringLiteral("extmap"), [&](const QString& rest) -> std::optional<int> {
        if (rest.section(QLatin1Char(' '), 1, 1) != uri)
            return std::nullopt;
        return leadingNumber(rest);
    });
}
