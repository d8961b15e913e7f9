#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

// One request as the connection read it. Header names are kept in lower case; the path is split
// into decoded segments with empty ones dropped, so "a//b" and "a/b" name the same resource.
struct HttpRequest {
    QByteArray method;
    QByteArray target;
    QStringList segments;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(QByteArrayView lowerCaseName) const;
    bool hasHeader(QByteArrayView lowerCaseName) const;
    // The path as the resource table names it: segments joined by single slashes, no leading slash.
    QString path() const { return segments.join(u'/'); }
    QString queryValue(const QString& key) const;

    // Splits an origin-form request target ("/a/b?x=1") into segments and query. False when the
    // target is not in origin form.
    bool setTarget(const QByteArray& rawTarget);
};
