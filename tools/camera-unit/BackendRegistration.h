#pragma once

#include "BackendSession.h"
#include "UnitBackendClient.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

// Makes the unit a device of an account at the development backend: registers it with its
// capabilities (so the station's device list shows them), joins the account with a pairing code the
// account handed out, and, for a unit that hands out codes itself, asks for one (joining a new
// anonymous account when it joined none). The device id, the account's group and its session come
// back; a code handed out is deleted once it has served.
class BackendRegistration : public QObject {
    Q_OBJECT
public:
    struct Request {
        QUrl backend; // root URL ending with "/"
        QString apiKey;
        QString caFile;
        QString deviceType;
        QString name;
        QString capabilities; // JSON text
        // A code of the account to join; empty joins none.
        QString pairingCode;
        // After joining, ask for a pairing code of the account.
        bool generateCode = false;
    };

    BackendRegistration(Request request, QObject* parent = nullptr);

    void run();
    // Deletes a code this device handed out, with the session it got.
    void deleteCode(const QString& code);

Q_SIGNALS:
    // generatedCode is empty unless the request asked for one.
    void registered(const BackendSession& session, const QString& generatedCode);
    void codeDeleted();
    // status is the HTTP status, 0 when no answer came.
    void failed(int status, const QString& error);

private:
    void post(const QString& path, const nlohmann::ordered_json& body, UnitBackendClient::Reply onReply);
    void fail(int status, const QString& error);
    // Keeps the account of a generate or consume answer; false (and failed) when it has none.
    bool takeAccount(const nlohmann::ordered_json& answer, const QString& path);
    void generate();

    Request m_request;
    BackendSession m_session;
    UnitBackendClient m_client;
};
