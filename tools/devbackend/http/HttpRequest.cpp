/*
 * Reads headers by exact name, which relies on the connection storing names in lower case, and
 * splits a request target into decoded path segments and a query.
 */
#include "http/HttpRequest.h"

#include <QUrl>

QByteArray HttpRequest::header(QByteArrayView lowerCaseName) const
{
    // For a repeated header the first value wins; a missing header gives the same empty result as
    // an empty one, which only hasHeader tells apart.
    for (const auto& [name, value] : headers) {
        if (name == lowerCaseName)
            return value;
    }
    return {};
}

bool HttpRequest::hasHeader(QByteArrayView lowerCaseName) const
{
    for (const auto& entry : headers) {
        if (entry.first == lowerCaseName)
            return true;
    }
    return false;
}

QString HttpRequest::queryValue(const QString& key) const
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

bool HttpRequest::setTarget(const QByteArray& rawTarget)
{
    if (!rawTarget.startsWith('/'))
        return false;
    target = rawTarget;
    const qsizetype question = rawTarget.indexOf('?');
    const QByteArray rawPath = question < 0 ? rawTarget : rawTarget.left(question);
    segments.clear();
    // Each segment is decoded after the split, so an encoded slash "%2F" stays inside its segment
    // instead of splitting the path.
    for (const QByteArray& segment : rawPath.split('/')) {
        if (!segment.isEmpty())
            segments.append(QUrl::fromPercentEncoding(segment));
    }
    query = QUrlQuery();
    if (question >= 0)
        query.setQuery(QString::fromUtf8(rawTarget.mid(question + 1)));
    return true;
}
