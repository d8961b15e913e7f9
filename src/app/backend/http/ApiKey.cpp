/*
 * An unset WIMSY_API_KEY gives the build's value; one set to empty gives an empty key.
 */
#include "backend/http/ApiKey.h"

#include <QtGlobal>

QString platformApiKey()
{
    return qEnvironmentVariable("WIMSY_API_KEY", QStringLiteral(WIMSY_DEFAULT_API_KEY));
}
