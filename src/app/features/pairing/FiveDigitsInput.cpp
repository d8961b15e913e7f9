#include "features/pairing/FiveDigitsInput.h"

namespace {

QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar character : text) {
        if (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
            digits.append(character);
    }
    return digits;
}

} // namespace

FiveDigitsInput::FiveDigitsInput(QObject* parent)
    : QObject(parent)
    , m_digits(codeLength, QString())
{ }

int FiveDigitsInput::enter(int index, const QString& text)
{
    if (index < 0 || index >= codeLength)
        return -1;
    QString digits = digitsOf(text);
    // The box's own digit stays in its text when the new one is typed beside it.
    if (digits.size() > 1 && !m_digits[index].isEmpty()) {
        const qsizetype old = digits.indexOf(m_digits[index]);
        if (old >= 0)
            digits.remove(old, 1);
    }
    if (digits.size() == codeLength) {
        for (int box = 0; box < codeLength; ++box)
            m_digits[box] = digits.at(box);
        Q_EMIT digitsChanged();
        Q_EMIT codeChanged(m_digits.join(QString()));
        return -1;
    }
    if (digits.isEmpty()) {
        // Letters leave the box as it was; an emptied box is a deleted digit.
        if (text.isEmpty())
            m_digits[index].clear();
        Q_EMIT digitsChanged();
        return index;
    }
    // A few digits at once (a short paste) flow into this box and the ones after it.
    int box = index;
    for (qsizetype i = 0; i < digits.size() && box < codeLength; ++i)
        m_digits[box++] = digits.at(i);
    Q_EMIT digitsChanged();
    if (isComplete())
        Q_EMIT codeChanged(m_digits.join(QString()));
    return box < codeLength ? box : -1;
}

int FiveDigitsInput::backspace(int index)
{
    if (index < 0 || index >= codeLength)
        return -1;
    if (!m_digits[index].isEmpty()) {
        m_digits[index].clear();
        Q_EMIT digitsChanged();
        return index;
    }
    if (index == 0)
        return index;
    m_digits[index - 1].clear();
    Q_EMIT digitsChanged();
    return index - 1;
}

bool FiveDigitsInput::isComplete() const
{
    for (const QString& digit : m_digits) {
        if (digit.size() != 1)
            return false;
    }
    return true;
}
