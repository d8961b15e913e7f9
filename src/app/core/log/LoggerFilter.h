/*
 * Stores the list of log types a filter judges; each subclass decides what being on the list
 * means.
 */
#pragma once

#include "core/log/LogType.h"

#include <QList>

// Base of the logger's type filters.
class LoggerFilter {
public:
    // The list is empty by default, so an Excludes built without types lets every type through.
    explicit LoggerFilter(QList<LogType> types = {}) : m_types(std::move(types)) {}
    virtual ~LoggerFilter() = default;

    const QList<LogType>& types() const { return m_types; }
    virtual bool lets(LogType type) const = 0;

private:
    QList<LogType> m_types;
};
