#pragma once

#include "core/BackendConfig.h"

#include <QStringList>

#include <optional>

// The command line of wimsy-devbackend.
class BackendOptions {
public:
    // The configuration, or nothing with the reason in error. With --help or --version, nothing and
    // the text to print in helpText.
    static std::optional<BackendConfig> parse(const QStringList& arguments, QString* error, QString* helpText);
};
