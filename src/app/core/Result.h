#pragma once

#include "core/exceptions/AppException.h"

#include <QString>

#include <optional>
#include <utility>

// The outcome of every repository and use-case operation: a value or the exception that ended it.
// A result is a success exactly when it holds no exception.
template <typename T>
class Result {
public:
    // Coroutine tasks need a default value to fill in; an empty result is never handed out.
    Result() = default;
    static Result success(T value) { return Result(std::move(value), nullptr); }
    static Result failure(ExceptionPtr exception) { return Result(std::nullopt, std::move(exception)); }

    bool isSuccess() const { return !m_exception; }
    const std::optional<T>& value() const { return m_value; }
    const ExceptionPtr& exception() const { return m_exception; }
    QString exceptionText() const { return m_exception ? m_exception->text() : QString(); }

    // Use cases chain repository results with this so the first failure ends the chain.
    void rethrowIfFailure() const
    {
        if (m_exception)
            m_exception->raise();
    }
    T valueOrThrow() const&
    {
        rethrowIfFailure();
        return *m_value;
    }
    T valueOrThrow() &&
    {
        rethrowIfFailure();
        return std::move(*m_value);
    }

private:
    Result(std::optional<T> value, ExceptionPtr exception)
        : m_value(std::move(value)), m_exception(std::move(exception))
    {
    }

    std::optional<T> m_value;
    ExceptionPtr m_exception;
};

template <>
class Result<void> {
public:
    Result() = default;
    static Result success() { return Result(nullptr); }
    static Result failure(ExceptionPtr exception) { return Result(std::move(exception)); }

    bool isSuccess() const { return !m_exception; }
    const ExceptionPtr& exception() const { return m_exception; }
    QString exceptionText() const { return m_exception ? m_exception->text() : QString(); }
    void rethrowIfFailure() const
    {
        if (m_exception)
            m_exception->raise();
    }

private:
    explicit Result(ExceptionPtr exception) : m_exception(std::move(exception)) {}

    ExceptionPtr m_exception;
};
