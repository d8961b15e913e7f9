/*
 * Encodes its text with libqrencode whenever the text changes, and caches the dark/light grid and
 * its side length. paint only draws that cached grid. setText is the one place that refreshes the
 * cache, so a repaint never encodes.
 */
#include "features/pairing/QrCode.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

QrCode::QrCode(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setSmooth(false);
    setFillColor(Qt::white);
}

void QrCode::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    m_dark = encode(text, &m_modules);
    Q_EMIT textChanged();
    update();
}

QVector<bool> QrCode::encode(const QString& text, int* modules)
{
    *modules = 0;
    if (text.isEmpty())
        return {};
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return {};
    QVector<bool> dark(code->width * code->width);
    for (int i = 0; i < dark.size(); ++i)
        dark[i] = (code->data[i] & 1) != 0;
    *modules = code->width;
    return dark;
}

void QrCode::paint(QPainter* painter)
{
    if (m_modules == 0)
        return;
    const int side = int(qMin(width(), height()));
    // Integer division keeps each module a whole number of pixels. For example, a 300-pixel side
    // with 29 modules gives 10 pixels each: 290 are drawn and 5 stay white on each side.
    const int moduleSize = side / m_modules;
    // A side shorter than the module count would need modules smaller than a pixel, so nothing is
    // drawn.
    if (moduleSize < 1)
        return;
    const int drawn = moduleSize * m_modules;
    const int left = (int(width()) - drawn) / 2;
    const int top = (int(height()) - drawn) / 2;
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (int row = 0; row < m_modules; ++row) {
        for (int column = 0; column < m_modules; ++column) {
            if (m_dark[row * m_modules + column])
                painter->fillRect(
                    left + column * moduleSize, top + row * moduleSize, moduleSize, moduleSize, Qt::black);
        }
    }
}
