/*
 * Declares the diagnostic-log repository over the log database and the preference store. The
 * public constants are the platform label and the underline written beneath each section heading.
 */
#pragma once

#include "backend/repository/AppLogRepository.h"

#include <memory>

class DatabaseHelper;
class PreferenceStore;

class AppLogReposiotryImpl : public AppLogRepository {
public:
    static inline const QString kPlatform = QStringLiteral("linux");
    static inline const QString kSeparator = QStringLiteral("------------");

    AppLogReposiotryImpl(std::shared_ptr<DatabaseHelper> database, std::shared_ptr<PreferenceStore> preferences);

    // Fails when any section cannot be made; nothing half-made is handed out.
    QCoro::Task<Result<QString>> generateAppLogs() override;
    QCoro::Task<Result<AppLogParts>> generateAppLogParts() override;

private:
    QString buildSection() const;
    QCoro::Task<QString> storageSection();
    // Shared by both public calls; it throws on failure and leaves the Result to its callers.
    QCoro::Task<AppLogParts> parts();
    QCoro::Task<QStringList> databaseRecords();

    std::shared_ptr<DatabaseHelper> m_database;
    std::shared_ptr<PreferenceStore> m_preferences;
};
