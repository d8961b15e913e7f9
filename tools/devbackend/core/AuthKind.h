#pragma once

// How a resource authenticates its requests.
enum class AuthKind {
    none,
    apiKey,
    bearer,
    // The test-control API: only present when the backend was started with it.
    testControl,
};
