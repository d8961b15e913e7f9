/*
 * Gives each failure kind its enumerator name for logs and for HttpFailure::toString.
 */
#include "backend/http/HttpFailureKind.h"

QString httpFailureKindName(HttpFailureKind kind)
{
    switch (kind) {
    case HttpFailureKind::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpFailureKind::sendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpFailureKind::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpFailureKind::badCertificate:
        return QStringLiteral("badCertificate");
    case HttpFailureKind::badResponse:
        return QStringLiteral("badResponse");
    case HttpFailureKind::cancel:
        return QStringLiteral("cancel");
    case HttpFailureKind::connectionError:
        return QStringLiteral("connectionError");
    case HttpFailureKind::unknown:
        // Breaking to the shared return also gives "unknown" for any value outside the listed
        // enumerators.
        break;
    }
    return QStringLiteral("unknown");
}
