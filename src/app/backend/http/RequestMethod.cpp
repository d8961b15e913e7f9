/*
 * Maps each RequestMethod to its upper-case wire name and back through one shared table, so both
 * directions stay in step when a method is added.
 */
#include "backend/http/RequestMethod.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<RequestMethod, const char*>, 6> requestMethodNames { {
    { RequestMethod::get, "GET" },
    { RequestMethod::post, "POST" },
    { RequestMethod::put, "PUT" },
    { RequestMethod::delete_, "DELETE" },
    { RequestMethod::patch, "PATCH" },
    { RequestMethod::head, "HEAD" },
} };

} // namespace

QString requestMethodName(RequestMethod method)
{
    for (const auto& [value, name] : requestMethodNames) {
        if (value == method)
            return QString::fromLatin1(name);
    }
    // Reached only for a value missing from the table, which is then sent as GET.
    return QStringLiteral("GET");
}

std::optional<RequestMethod> requestMethodFromName(const QString& name)
{
    for (const auto& [value, known] : requestMethodNames) {
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}
