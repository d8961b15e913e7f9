#pragma once

#include "shell/Result.h"

#include <QCoroTask>

#include <functional>
#include <memory>

class StorageRepository;

// Forgets everything local about the session except the push token: the stored keys, and the
// copies the repositories keep in memory.
class CleanDataUseCase {
public:
    // What the repositories and the router forget. Each is optional: a repository that does not
    // exist yet holds nothing to forget.
    struct Hooks {
        std::function<void()> forgetDevices; // the device repository's device list
        std::function<void()> forgetSubjects; // the subjects repository's subject list
        std::function<void()> forgetUser; // the user repository's current user
        std::function<void()> markSignedOut; // the root router's cached sign-in flag
    };

    explicit CleanDataUseCase(std::shared_ptr<StorageRepository> storage, Hooks hooks = {});

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Always forgets the in-memory copies and marks the router signed out; the result is the
    // outcome of clearing the store, so a failure to remove the stored tokens is not hidden.
    QCoro::Task<Result<void>> execute();

private:
    std::shared_ptr<StorageRepository> m_storage;
    Hooks m_hooks;
};
