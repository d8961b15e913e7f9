#pragma once

#include "push/PushStore.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QObject>
#include <QWebSocketServer>

#include <optional>

class Database;
class QTcpSocket;
class QWebSocket;

// The push channel: clients hold a websocket on the backend's own port ("push") and speak JSON text
// frames. A client says {"type":"hello","token"?} and hears {"type":"token","token"} (the token it
// brought when this backend issued it, else a new one), then sends {"type":"subscribe"|"unsubscribe",
// "topic"}. Messages come as {"type":"message","id","topic"?,"data":{…}}, the client answers
// {"type":"ack","id"}; a message is kept and sent again on every new hello until acknowledged. A frame
// that cannot be served is answered {"type":"error","message"}.
//
// Messages published while a request runs are stored in the request's transaction and written to the
// sockets only once the request committed (flush), so a refused request sends nothing.
class PushHub : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        int sent = 0; // written to a connected client
        int queued = 0; // kept for a client that is not connected
    };

    explicit PushHub(Database& database, QObject* parent = nullptr);

    // Takes over a connection whose first request asked for the channel; the socket is already TLS
    // when the server is.
    void accept(QTcpSocket* socket);

    // A push message ({"messageType", "data"?}) as the station reads it.
    static nlohmann::ordered_json message(const QString& messageType, const std::optional<QString>& data = {});
    Outcome toTopic(const QString& topic, const nlohmann::ordered_json& data);
    Outcome toToken(const QString& token, const nlohmann::ordered_json& data);
    // A group's own topic: news of the account (clips, subjects, devices).
    Outcome toGroup(const QString& groupUuid, const QString& messageType, const std::optional<QString>& data = {});
    void flush();
    void discard();

    bool isConnected(const QString& token) const { return m_sockets.contains(token); }
    PushStore& store() { return m_store; }

private:
    void onNewConnection();
    void onText(QWebSocket* socket, const QString& text);
    void onClosed(QWebSocket* socket);
    // Serves one frame; the text of an error frame when it cannot.
    std::optional<QString> serve(QWebSocket* socket, const nlohmann::json& frame);
    Outcome publish(const QString& token, const std::optional<QString>& topic, const nlohmann::ordered_json& data);
    void send(QWebSocket* socket, const nlohmann::ordered_json& frame);
    void send(QWebSocket* socket, const PushStore::Message& message);

    Database& m_database;
    PushStore m_store;
    QWebSocketServer m_server;
    QHash<QWebSocket*, QString> m_tokens;
    QHash<QString, QWebSocket*> m_sockets;
    QList<PushStore::Message> m_unsent;
};
