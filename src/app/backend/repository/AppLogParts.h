#pragma once

#include <QString>
#include <QStringList>

// The diagnostic log in its pieces: everything before the records (the build and storage sections
// and the heading of the log history), then one text per record, oldest first, each ending with
// its line break. The whole log is their concatenation.
struct AppLogParts {
    QString head;
    QStringList records;

    QString text() const { return head + records.join(QString()); }
};
