#pragma once

#include <QByteArray>

#include <functional>

class QTcpSocket;

// A path whose GET requests leave HTTP: the first request of a connection that asks for it is not
// read, and the socket, with that request still unread in it, goes to the taker.
struct HttpUpgrade {
    QByteArray path;
    std::function<void(QTcpSocket*)> takeOver;
};
