#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <optional>

// Per-call options: headers a repository adds (authentication), the method and the extra values the
// pipeline itself sets. Header names keep their order; setting a name again replaces its value.
struct RequestOptions {
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    QString method;
    Headers headers;
    QVariantMap extra;

    void setHeader(const QByteArray& name, const QByteArray& value);
    std::optional<QByteArray> header(const QByteArray& name) const;

    bool operator==(const RequestOptions&) const = default;
};

// Replaces the value of a header (names compare without regard to case) or appends it.
void setHeaderIn(RequestOptions::Headers& headers, const QByteArray& name, const QByteArray& value);
std::optional<QByteArray> headerIn(const RequestOptions::Headers& headers, const QByteArray& name);
