#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <functional>

// Makes the unit a device of an account at the development backend: registers it with its
// capabilities (so the station's device list shows them), then joins the account with a pairing
// code the account handed out. The backend's device id and the account's group id come back.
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
        QString pairingCode;
    };

    BackendRegistration(Request request, QObject* parent = nullptr);

    void run();

Q_SIGNALS:
    void registered(const QString& deviceId, const QString& groupId);
    void failed(const QString& error);

private:
    void post(const QString& path, const nlohmann::ordered_json& body,
        std::function<void(const nlohmann::ordered_json&)> onReply);

    Request m_request;
    QNetworkAccessManager m_network;
};
