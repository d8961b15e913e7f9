#pragma once

#include "backend/repository/AppLogParts.h"

#include <QString>
#include <QStringList>

// The diagnostic log as it leaves the station with feedback: every credential the station holds
// blanked, and cut to a size support can take. The log viewer shows the log uncut.
class FeedbackLog {
public:
    // UTF-8 bytes the log may take in a feedback.
    static constexpr qsizetype maxBytes = 2 * 1024 * 1024;
    static inline const QString blank = QStringLiteral("***");

    // Every occurrence of each non-empty credential replaced by "***" (longer ones first, so a
    // credential that contains another is blanked whole).
    static QString blanked(QString text, const QStringList& credentials);
    // The build and storage sections whole, then the newest records that fit into limit, after a
    // line "(N older records left out)" when any were.
    static QString compose(const AppLogParts& parts, const QStringList& credentials, qsizetype limit = maxBytes);
    static QString leftOutLine(qsizetype count);
};
