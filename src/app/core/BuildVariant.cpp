/*
 * Builds the production and development settings and registers the chosen one. Each variant starts
 * from values fixed at build time (the WIMSY_DEFAULT_* macros) or from literals, and most values
 * can be replaced by environment variables read at start-up. initVariant copies the variant into
 * the service registry, and current() reads it back from there.
 */
#include "core/BuildVariant.h"

#include "core/ServiceRegistry.h"

#include <QtGlobal>

namespace {

// The backend root, overridable from the environment; it always ends with "/".
QString backendUrl(const char* fallback)
{
    QString url = qEnvironmentVariable("WIMSY_BASE_URL", QString::fromLatin1(fallback));
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

// A deployment setting: the environment overrides the value the build was configured with.
QString setting(const char* name, const char* configured)
{
    // A variable that is set but empty replaces the configured value with an empty string, which,
    // for the help links, means the link is not offered.
    return qEnvironmentVariable(name, QString::fromUtf8(configured));
}

void applyDeploymentSettings(BuildVariant& variant)
{
    // Both variants call this after setting baseUrl, so these values never depend on the variant.
    variant.anonymousEmailSuffix = setting("WIMSY_ANONYMOUS_EMAIL_SUFFIX", WIMSY_DEFAULT_ANONYMOUS_EMAIL_SUFFIX);
    variant.trialEmailSuffix = setting("WIMSY_TRIAL_EMAIL_SUFFIX", WIMSY_DEFAULT_TRIAL_EMAIL_SUFFIX);
    variant.appStoreUrl = setting("WIMSY_APP_STORE_URL", WIMSY_DEFAULT_APP_STORE_URL);
    variant.googlePlayUrl = setting("WIMSY_GOOGLE_PLAY_URL", WIMSY_DEFAULT_GOOGLE_PLAY_URL);
    variant.howToUrl = setting("WIMSY_HOWTO_URL", WIMSY_DEFAULT_HOWTO_URL);
    variant.supportEmail = setting("WIMSY_SUPPORT_EMAIL", WIMSY_DEFAULT_SUPPORT_EMAIL);
    variant.socialUrl = setting("WIMSY_SOCIAL_URL", WIMSY_DEFAULT_SOCIAL_URL);
}

// Google's own endpoints and the client id the build was configured with, or the given defaults
// (the development backend plays the provider); each overridable from the environment.
void applyGoogleSettings(
    BuildVariant& variant, const QString& clientId, const QString& authUrl, const QString& tokenUrl)
{
    // The client id and both endpoints have per-variant defaults; the secret has one configured
    // default for both variants.
    variant.googleClientId = qEnvironmentVariable("WIMSY_GOOGLE_CLIENT_ID", clientId);
    variant.googleClientSecret = setting("WIMSY_GOOGLE_CLIENT_SECRET", WIMSY_DEFAULT_GOOGLE_CLIENT_SECRET);
    variant.googleAuthUrl = qEnvironmentVariable("WIMSY_GOOGLE_AUTH_URL", authUrl);
    variant.googleTokenUrl = qEnvironmentVariable("WIMSY_GOOGLE_TOKEN_URL", tokenUrl);
}

} // namespace

BuildVariant BuildVariant::production()
{
    BuildVariant variant;
    variant.variant = QStringLiteral("PROD");
    variant.baseUrl = backendUrl(WIMSY_DEFAULT_BASE_URL);
    variant.loggerConfiguration = LoggerConfiguration { LogLevel::verbose, Excludes {} };
    variant.consoleLogging = false;
    variant.pushTopicPrefix = QStringLiteral("production-");
    applyDeploymentSettings(variant);
    applyGoogleSettings(variant, QStringLiteral(WIMSY_DEFAULT_GOOGLE_CLIENT_ID),
        QStringLiteral(WIMSY_DEFAULT_GOOGLE_AUTH_URL), QStringLiteral(WIMSY_DEFAULT_GOOGLE_TOKEN_URL));
    return variant;
}

BuildVariant BuildVariant::development()
{
    BuildVariant variant;
    variant.variant = QStringLiteral("DEV");
    // The development backend defaults to a local port. WIMSY_BASE_URL still overrides it.
    variant.baseUrl = backendUrl("https://127.0.0.1:8443/");
    variant.loggerConfiguration = LoggerConfiguration { LogLevel::verbose, Excludes {} };
    variant.consoleLogging = true;
    variant.pushTopicPrefix = QStringLiteral("development-");
    applyDeploymentSettings(variant);
    // The endpoints are built from baseUrl after any override, so WIMSY_BASE_URL moves them as
    // well: for example, the root plus "oauth2/authorize".
    applyGoogleSettings(variant, QStringLiteral("wimsy-lite-desktop"),
        variant.baseUrl + QStringLiteral("oauth2/authorize"), variant.baseUrl + QStringLiteral("oauth2/token"));
    return variant;
}

const BuildVariant& BuildVariant::current()
{
    // This returns a reference to the registry's instance, not a copy.
    return ServiceRegistry::instance().get<BuildVariant>();
}

void initVariant(const BuildVariant& variant)
{
    // make_shared copies the argument, so the registry keeps its own instance and a temporary can
    // be passed.
    ServiceRegistry::instance().registerSingletonSafe(std::make_shared<BuildVariant>(variant));
}
