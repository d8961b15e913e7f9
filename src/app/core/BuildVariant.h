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

    static BuildVariant production();
    static BuildVariant development();

    // The registered variant; before initVariant has run, reading it is a programming error.
    static const BuildVariant& current();
};

// Registers the production variant (or the development one); an earlier registration stays.
void initVariant(const BuildVariant& variant = BuildVariant::production());
