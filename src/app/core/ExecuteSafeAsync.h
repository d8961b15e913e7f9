#pragma once

#include "core/Result.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <type_traits>

namespace detail {

// Turns whatever was thrown into the exception a Result stores. Our own exceptions keep their
// class; anything else is a programming error and becomes a plain exception "Some error: …".
inline ExceptionPtr captureException(std::exception_ptr thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const AppException& exception) {
        return exception.clone();
    } catch (const std::exception& error) {
        return std::make_shared<AppException>(QStringLiteral("Some error: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        return std::make_shared<AppException>(QStringLiteral("Some error: unknown error"));
    }
}

} // namespace detail

using FailureCallback = std::function<void(const ExceptionPtr&)>;

// Runs an asynchronous block and never throws: a completed block is a success, anything thrown
// becomes a failure (after onFailure, when given, has seen it). The block is a callable returning
// QCoro::Task<T>; it is kept alive in this coroutine's frame until it has finished.
// Give the block a name and move it in: GCC 12 frees the captures of a lambda temporary twice when
// the expression holding it suspends (tests/lint/coroutines checks for it).
template <typename T, typename Block>
QCoro::Task<Result<T>> executeSafeAsync(Block block, FailureCallback onFailure = {})
{
    ExceptionPtr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await block();
            co_return Result<void>::success();
        } else {
            T value = co_await block();
            co_return Result<T>::success(std::move(value));
        }
    } catch (...) {
        failure = detail::captureException(std::current_exception());
    }
    if (onFailure)
        onFailure(failure);
    co_return Result<T>::failure(failure);
}

// The same for blocks that finish without waiting.
template <typename T, typename Block>
Result<T> executeSafe(Block block, FailureCallback onFailure = {})
{
    ExceptionPtr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            block();
            return Result<void>::success();
        } else {
            return Result<T>::success(block());
        }
    } catch (...) {
        failure = detail::captureException(std::current_exception());
    }
    if (onFailure)
        onFailure(failure);
    return Result<T>::failure(failure);
}
