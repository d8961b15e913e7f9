/*
 * Splits the text on '&' into name and value pairs kept in order and decodes both; value returns
 * the first pair whose name matches.
 */
#include "http/UrlEncodedForm.h"

#include <QUrl>

namespace {

QString decode(QByteArray text)
{
    // '+' turns into a space before percent decoding, so "%2B" still decodes to a literal plus.
    text.replace('+', ' ');
    return QUrl::fromPercentEncoding(text);
}

} // namespace

UrlEncodedForm UrlEncodedForm::parse(const QByteArray& text)
{
    UrlEncodedForm form;
    for (const QByteArray& item : text.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        // A bare name such as "flag" is kept with an empty value, which value() can't tell apart
        // from a missing name.
        if (equals < 0)
            form.m_items.append({ decode(item), QString() });
        else
            form.m_items.append({ decode(item.left(equals)), decode(item.mid(equals + 1)) });
    }
    return form;
}

QString UrlEncodedForm::value(const QString& name) const
{
    for (const auto& [key, value] : m_items) {
        if (key == name)
            return value;
    }
    return {};
}
