/*
 * Rethrows the stored exception and catches it by kind to pick its log text.
 */
#include "core/ExceptionText.h"

#include "core/exceptions/AppException.h"

QString exceptionText(std::exception_ptr thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const AppException& exception) {
        // Caught before std::exception, which AppException derives from.
        return exception.text();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
