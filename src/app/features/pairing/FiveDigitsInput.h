#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The rules of the five-box code input (FiveDigitsField): each box holds at most one digit; a digit
// moves the focus on; Backspace in an empty box clears the one before; a text whose digits form a
// whole code (a paste) fills every box. Each time the five boxes are full, codeChanged hands over
// the code, also again after one digit was replaced.
class FiveDigitsInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList digits READ digits NOTIFY digitsChanged)
    Q_PROPERTY(int length READ length CONSTANT)
public:
    static constexpr int codeLength = 5;

    explicit FiveDigitsInput(QObject* parent = nullptr);

    QStringList digits() const { return m_digits; }
    int length() const { return codeLength; }

    // The box's text became `text` by the user's hand (typed or pasted). Answers the box that takes
    // the focus next, or -1 to release it.
    Q_INVOKABLE int enter(int index, const QString& text);
    // Backspace in the box; answers the box that has the focus next.
    Q_INVOKABLE int backspace(int index);

Q_SIGNALS:
    // Always after a change by the user, also when a rejected text leaves the digits as they were,
    // so the boxes show the digits again.
    void digitsChanged();
    void codeChanged(const QString& code);

private:
    bool isComplete() const;

    QStringList m_digits;
};
