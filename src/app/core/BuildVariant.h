#pragma once

#include "core/log/LoggerConfiguration.h"

#include <QString>

// Which backend and which logging this build uses. initVariant registers the one instance in the
// service registry before anything reads it.
struct BuildVariant {
    QString variant;
    QString baseUrl;
    LoggerConfiguration loggerConfiguration;
    // Development builds also print log lines on the console.
    bool consoleLogging = false;
    // The two shared push topics of the account are this prefix + "all" and + "premium".
    QString pushTopicPrefix;
    // The backend gives accounts without a real e-mail a placeholder address ending with one of these.
    QString anonymousEmailSuffix;
    QString trialEmailSuffix;
    // The desktop Google sign-in (OAuth authorization code with PKCE in the system browser). No
    // client id: the station offers no Google sign-in. The secret is optional and never logged.
    QString googleClientId;
    QString googleClientSecret;
    QString googleAuthUrl;
    QString googleTokenUrl;
    // The store pages of the mobile edition, opened by the sign-in choice's badges.
    QString appStoreUrl;
    QString googlePlayUrl;
    // The settings' help links: the video channel ("How to use this app?"), the support address
    // ("Contact us", opened as mailto:) and the social-media page ("Follow us"). An empty one is
    // not offered.
    QString howToUrl;
    QString supportEmail;
    QString socialUrl;

    static BuildVariant production();
    static BuildVariant development();

    // The registered variant; before initVariant has run, reading it is a programming error.
    static const BuildVariant& current();
};

// Registers the production variant (or the development one); an earlier registration stays.
void initVariant(const BuildVariant& variant = BuildVariant::production());
