/*
 * Holds a refused request's status, code and detail; what() carries the code's text, and message()
 * adds the detail after it.
 */
#include "core/ApiError.h"

ApiError::ApiError(int status, ErrorCode code, const QString& detail)
    : std::runtime_error(errorCodeMessage(code).toStdString())
    , m_status(status)
    , m_code(code)
    , m_detail(detail)
{ }

QString ApiError::message() const
{
    const QString text = errorCodeMessage(m_code);
    return m_detail.isEmpty() ? text : text + u' ' + m_detail;
}
