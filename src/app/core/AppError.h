#pragma once

#include "core/exceptions/AppException.h"

#include <QMetaType>
#include <QString>

// A failure as QML holds it: screens pass it back to the error handler, which looks at its class.
class AppError {
    Q_GADGET
    Q_PROPERTY(QString text READ text)
public:
    AppError() = default;
    explicit AppError(ExceptionPtr exception) : m_exception(std::move(exception)) {}

    const ExceptionPtr& exception() const { return m_exception; }
    QString text() const { return m_exception ? m_exception->text() : QString(); }
    bool isValid() const { return m_exception != nullptr; }

private:
    ExceptionPtr m_exception;
};

Q_DECLARE_METATYPE(AppError)
