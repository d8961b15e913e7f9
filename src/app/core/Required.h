#pragma once

#include <memory>
#include <stdexcept>
#include <string>

// A collaborator handed to a constructor must be there: a missing one stops start-up at once,
// instead of a step being skipped later, when a sign-out quietly leaves something behind.
template <typename T> std::shared_ptr<T> required(std::shared_ptr<T> dependency, const char* owner, const char* name)
{
    if (!dependency)
        throw std::invalid_argument(std::string(owner) + " needs " + name);
    return dependency;
}
