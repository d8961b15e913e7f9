/*
 * Removes credentials from log text and fits the log into a byte limit. longestFirst drops
 * duplicates and orders the credentials once, and blankedSorted applies that order to one piece of
 * text, so compose sorts only once for the head and for every record. compose measures each
 * blanked record in UTF-8 bytes and returns everything when it all fits. Otherwise it keeps the
 * newest run of records behind a line that counts the records left out.
 */
#include "backend/usecase/FeedbackLog.h"

#include <QList>

#include <algorithm>

namespace {

QStringList longestFirst(const QStringList& credentials)
{
    QStringList sorted;
    for (const QString& credential : credentials) {
        if (!credential.isEmpty() && !sorted.contains(credential))
            sorted.append(credential);
    }
    // Sorting longest first blanks a whole credential before any shorter one inside it: with "abc"
    // and "abcdef", "abcdef" becomes "***" rather than "***def". The stable sort keeps equal
    // lengths in their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const QString& left, const QString& right) { return left.size() > right.size(); });
    return sorted;
}

QString blankedSorted(QString text, const QStringList& sorted)
{
    for (const QString& credential : sorted)
        text.replace(credential, FeedbackLog::blank);
    return text;
}

} // namespace

QString FeedbackLog::blanked(QString text, const QStringList& credentials)
{
    return blankedSorted(std::move(text), longestFirst(credentials));
}

QString FeedbackLog::leftOutLine(qsizetype count)
{
    return QStringLiteral("(%1 older records left out)\n").arg(count);
}

QString FeedbackLog::compose(const AppLogParts& parts, const QStringList& credentials, qsizetype limit)
{
    const QStringList sorted = longestFirst(credentials);
    const QString head = blankedSorted(parts.head, sorted);
    const qsizetype total = parts.records.size();
    QStringList records;
    QList<qsizetype> sizes;
    records.reserve(total);
    sizes.reserve(total);
    qsizetype all = 0;
    for (const QString& record : parts.records) {
        records.append(blankedSorted(record, sorted));
        // Sizes are taken after blanking and in UTF-8 bytes, the unit limit is in, because "***"
        // can be shorter or longer than what it replaces.
        sizes.append(records.constLast().toUtf8().size());
        all += sizes.constLast();
    }
    const qsizetype headSize = head.toUtf8().size();
    if (headSize + all <= limit)
        return head + records.join(QString());

    // Newest first, until the next one would not fit. Room is kept for the line that tells how
    // many were left out, sized for the largest count it could show.
    const qsizetype budget = limit - headSize - leftOutLine(total).toUtf8().size();
    qsizetype first = total;
    qsizetype used = 0;
    while (first > 0 && used + sizes.at(first - 1) <= budget) {
        --first;
        used += sizes.at(first);
    }
    return head + leftOutLine(first) + records.sliced(first).join(QString());
}
