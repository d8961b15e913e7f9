#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// An application/x-www-form-urlencoded text (a form body, or a query string as browsers write it):
// "+" stands for a space and every other byte may be percent-encoded.
class UrlEncodedForm {
public:
    static UrlEncodedForm parse(const QByteArray& text);

    // The first value of the name; empty when absent.
    QString value(const QString& name) const;
    const QList<QPair<QString, QString>>& items() const { return m_items; }

private:
    QList<QPair<QString, QString>> m_items;
};
