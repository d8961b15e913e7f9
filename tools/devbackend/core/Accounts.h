#pragma once

#include "core/TokenPair.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

class Database;
class PushHub;
struct BackendConfig;

// Accounts and their groups: every account owns exactly one group, which holds the account's
// devices and subjects.
class Accounts {
public:
    struct NewAccount {
        std::optional<QString> email; // absent: a placeholder address is made up
        std::optional<QString> password; // absent: the account cannot sign in with a password
        QString accountState = QStringLiteral("ACTIVE");
        QString signupChannel = QStringLiteral("EMAIL");
        bool newsletterAllowed = false;
        bool verifiedEmail = false;
    };

    struct Account {
        QString uuid;
        QString groupUuid;
        QString email;
        std::optional<QString> passwordHash;
        QString accountState;
        std::optional<QString> signupChannel;
    };

    Accounts(Database& database, const BackendConfig& config, PushHub& push);

    // The new account's id. An e-mail that is taken refuses with 409 and code 5.
    QString create(const NewAccount& account);
    std::optional<Account> findByEmail(const QString& email);
    std::optional<Account> find(const QString& userUuid);
    std::optional<Account> ownerOfGroup(const QString& groupUuid);
    bool isAnonymous(const Account& account) const;
    QString placeholderEmail() const;

    // Removes the account with its group, subjects, clips, pairing codes and sessions; its devices
    // stay registered but belong to no group.
    void remove(const QString& userUuid);

    // The "UserResponse" record of an account with the given session tokens.
    nlohmann::ordered_json userResponse(const QString& userUuid, const TokenPair& tokens);

    // The device joins the group; an unknown device refuses with 404 and code 1. A device that changes
    // its group is news to the group it leaves and to the one it joins.
    void joinGroup(const QString& deviceUuid, const QString& groupUuid);
    void requireDevice(const QString& deviceUuid);

    static bool isValidEmail(const QString& email);
    static void validateEmail(const QString& email);
    static void validatePassword(const QString& password);

private:
    Database& m_database;
    const BackendConfig& m_config;
    PushHub& m_push;
};
