#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QVector>
#include <QtQml/qqmlregistration.h>

// A QR code of `text` (error correction M), drawn as black modules on white: each module a whole
// number of pixels, no smoothing, centred in the item, never mirrored, so a camera (or zbarimg)
// reads it as it is. The item's own size bounds the code; what is left over stays white.
class QrCode : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Modules per side of the encoded text; 0 while there is none.
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)
public:
    explicit QrCode(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    int modules() const { return m_modules; }

    // The encoded modules, row by row (true is dark); empty for an empty or unencodable text.
    static QVector<bool> encode(const QString& text, int* modules);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    QVector<bool> m_dark;
    int m_modules = 0;
};
