#include "media/SdpPayloadTypes.h"

#include <QStringList>

std::optional<int> SdpPayloadTypes::find(const QString& sdp, const QString& media, const QString& encodingName)
{
    bool inMedia = false;
    const QString rtpmap = QStringLiteral("a=rtpmap:");
    for (QString line : sdp.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1String("m="))) {
            inMedia = line.mid(2).section(QLatin1Char(' '), 0, 0) == media;
            continue;
        }
        if (!inMedia || !line.startsWith(rtpmap))
            continue;
        const QString rest = line.mid(rtpmap.size());
        const QString encoding = rest.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('/'), 0, 0);
        if (encoding.compare(encodingName, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const int payloadType = rest.section(QLatin1Char(' '), 0, 0).toInt(&ok);
        if (ok)
            return payloadType;
    }
    return std::nullopt;
}
