/*
 * Asks the system for a free loopback port by binding port 0, then releases it.
 */
#include "FreePort.h"

#include <QHostAddress>
#include <QTcpServer>

quint16 FreePort::pick()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
