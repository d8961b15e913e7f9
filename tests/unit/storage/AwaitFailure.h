#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>

// QCoro::waitFor never returns from a task that throws; await it here instead. The text of what the
// task threw, or the empty text when it finished normally.
template <typename T> QCoro::Task<QString> failureOf(QCoro::Task<T> task)
{
    try {
        co_await task;
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}
