#include "core/RandomSource.h"

#include <QRandomGenerator>
#include <QUuid>

QByteArray RandomSource::bytes(int count)
{
    QByteArray data(count, Qt::Uninitialized);
    for (char& byte : data)
        byte = char(QRandomGenerator::system()->bounded(256));
    return data;
}

QString RandomSource::uuid()
{
    // Version 4 layout from the system source rather than QUuid's own generator, whose source is not
    // documented as cryptographically secure.
    QByteArray raw = bytes(16);
    raw[6] = char((raw[6] & 0x0f) | 0x40);
    raw[8] = char((raw[8] & 0x3f) | 0x80);
    return QUuid::fromRfc4122(raw).toString(QUuid::WithoutBraces);
}

QString RandomSource::token()
{
    return QString::fromLatin1(bytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString RandomSource::digits(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text.append(QChar(u'0' + QRandomGenerator::system()->bounded(10)));
    return text;
}
