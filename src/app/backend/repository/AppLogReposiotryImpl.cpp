/*
 * Builds the diagnostic log from three sources: compile-time build facts, every stored preference
 * read key by key, and the database's log records. Both public calls run the same parts() inside
 * executeSafeAsync; one joins the pieces into a single text and the other hands them out
 * separately. The head is assembled in a fixed order: build, then storage, then the log heading.
 * The records are read last.
 */
#include "backend/repository/AppLogReposiotryImpl.h"

#include "backend/storage/PreferenceKeys.h"
#include "backend/storage/PreferenceStore.h"
#include "core/BuildVariant.h"
#include "core/ExecuteSafeAsync.h"
#include "logging/DatabaseHelper.h"
#include "logging/LogEntity.h"

namespace {

QString line(const QString& text)
{
    return text + QLatin1Char('\n');
}

// Booleans print as true or false. Any other value goes through QVariant::toString, which yields
// an empty text for types it cannot convert.
QString displayValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

} // namespace

AppLogReposiotryImpl::AppLogReposiotryImpl(
    std::shared_ptr<DatabaseHelper> database, std::shared_ptr<PreferenceStore> preferences)
    : m_database(std::move(database))
    , m_preferences(std::move(preferences))
{ }

QCoro::Task<Result<QString>> AppLogReposiotryImpl::generateAppLogs()
{
    auto generate = [this]() -> QCoro::Task<QString> { co_return (co_await parts()).text(); };
    co_return co_await executeSafeAsync<QString>(std::move(generate));
}

QCoro::Task<Result<AppLogParts>> AppLogReposiotryImpl::generateAppLogParts()
{
    auto generate = [this]() -> QCoro::Task<AppLogParts> { co_return co_await parts(); };
    co_return co_await executeSafeAsync<AppLogParts>(std::move(generate));
}

QCoro::Task<AppLogParts> AppLogReposiotryImpl::parts()
{
    AppLogParts log;
    log.head = buildSection();
    log.head += co_await storageSection();
    log.head += line(QStringLiteral("Database log")) + line(kSeparator);
    log.records = co_await databaseRecords();
    co_return log;
}

QString AppLogReposiotryImpl::buildSection() const
{
    // Each section ends with an empty line, so the build section is seven lines: title, separator,
    // four values and a blank.
    return line(QStringLiteral("Build config")) + line(kSeparator)
        + line(QStringLiteral("Build type: ") + BuildVariant::current().variant)
        + line(QStringLiteral("Platform: ") + kPlatform)
        + line(QStringLiteral("Version name: ") + QStringLiteral(WIMSY_VERSION))
        + line(QStringLiteral("Version code: ") + QStringLiteral(WIMSY_BUILD_NUMBER)) + line(QString());
}

QCoro::Task<QString> AppLogReposiotryImpl::storageSection()
{
    QString text = line(QStringLiteral("Storage")) + line(kSeparator);
    // Preferences are read one key at a time, in the order getKeys gives them; a key whose value
    // is absent prints as "key: ", just like a secret one.
    const QStringList keys = co_await m_preferences->getKeys();
    for (const QString& key : keys) {
        // This text leaves the device with feedback: credentials, and the records that carry them,
        // are named without their values.
        if (PreferenceKeys::isSecret(key)) {
            text += line(key + QStringLiteral(": "));
            continue;
        }
        const std::optional<QVariant> value = co_await m_preferences->get(key);
        text += line(key + QStringLiteral(": ") + (value ? displayValue(*value) : QString()));
    }
    text += line(QString());
    co_return text;
}

QCoro::Task<QStringList> AppLogReposiotryImpl::databaseRecords()
{
    const QList<LogEntity> records = co_await m_database->getAll<LogEntity>(&LogEntity::fromMap);
    QStringList lines;
    lines.reserve(records.size());
    // Each record's print() gets its own line break, so joining the list reproduces the log with
    // one record per line.
    for (const LogEntity& record : records)
        lines.append(line(record.print()));
    co_return lines;
}
