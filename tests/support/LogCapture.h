#pragma once

#include "core/ServiceRegistry.h"
#include "logging/Logger.h"
#include "logging/LoggerService.h"

#include <QList>
#include <QtGlobal>
#include <QStringList>

#include <memory>
#include <vector>

// Installs a logger whose only sink remembers every record, so a test can look for the system's
// log lines. Registered before anything logs; the registry is reset by the test afterwards.
class LogCapture {
public:
    LogCapture()
    {
        std::vector<std::unique_ptr<LoggerService>> sinks;
        sinks.push_back(std::make_unique<Sink>(m_records));
        Logger::install(
            std::make_shared<Logger>(LoggerConfiguration { LogLevel::verbose, Excludes {} }, std::move(sinks)));
    }

    QStringList messages(LogLevel level) const
    {
        QStringList found;
        for (const auto& record : *m_records) {
            if (record.getLevel() == level)
                found.append(record.message);
        }
        return found;
    }
    // Prints every message (each cut to `width` characters) into the test's output: what a failed
    // test shows of the station.
    void print(int width = 2000) const
    {
        for (const QString& line : allMessages())
            qInfo("station: %s", qPrintable(line.left(width)));
    }
    // Every record, in order.
    const QList<LogEntity>& records() const { return *m_records; }
    // Every message at any level, in order.
    QStringList allMessages() const
    {
        QStringList found;
        for (const auto& record : *m_records)
            found.append(record.message);
        return found;
    }

    int count(LogLevel level, const QString& prefix) const
    {
        int n = 0;
        for (const auto& record : *m_records) {
            if (record.getLevel() == level && record.message.startsWith(prefix))
                ++n;
        }
        return n;
    }
    // The same, for records of one type only.
    int count(LogLevel level, LogType type, const QString& prefix) const
    {
        int n = 0;
        for (const auto& record : *m_records) {
            if (record.getLevel() == level && record.getType() == type && record.message.startsWith(prefix))
                ++n;
        }
        return n;
    }
    // Whether any record's message contains the text.
    bool contains(const QString& text) const
    {
        for (const auto& record : *m_records) {
            if (record.message.contains(text))
                return true;
        }
        return false;
    }
    void clear() { m_records->clear(); }

private:
    class Sink : public LoggerService {
    public:
        explicit Sink(std::shared_ptr<QList<LogEntity>> records)
            : m_records(std::move(records))
        { }
        void log(const LogEntity& entity) override { m_records->append(entity); }

    private:
        std::shared_ptr<QList<LogEntity>> m_records;
    };

    std::shared_ptr<QList<LogEntity>> m_records = std::make_shared<QList<LogEntity>>();
};
