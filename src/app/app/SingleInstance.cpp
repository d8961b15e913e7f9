/*
 * Keeps one station per configuration directory. The socket name is derived from a hash of the
 * preferences directory's absolute path, so stations with different directories do not collide. A
 * new launch first tries sendToRunning; when that fails, listen takes the name, removing a
 * leftover socket file if needed. The server reads one JSON line, answers "ok", disconnects, and
 * then emits remoteNotificationReceived or raiseRequested.
 */
#include "app/SingleInstance.h"

#include "backend/storage/PreferenceStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

namespace {

// A request is one line of JSON: {"raise":true} or {"remoteNotification":{…}}; the answer "ok".
constexpr qint64 kMaximumRequestBytes = 1024 * 1024;
const QByteArray kAnswer = QByteArrayLiteral("ok\n");

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

QString SingleInstance::serverPath()
{
    const QByteArray configuration = QDir(PreferenceStore::defaultDirectory()).absolutePath().toUtf8();
    // The name is "wimsy-lite-" followed by the first 24 hex digits (96 bits) of the SHA-256 of
    // that path.
    const QString name = QStringLiteral("wimsy-lite-")
        + QString::fromLatin1(QCryptographicHash::hash(configuration, QCryptographicHash::Sha256).toHex().left(24));
    // The runtime location can be empty, in which case the temporary directory is used instead.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return QDir(runtime).filePath(name);
}

bool SingleInstance::sendToRunning(const std::optional<QVariantMap>& remoteNotification, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QJsonObject request;
    if (remoteNotification)
        request.insert(QStringLiteral("remoteNotification"), QJsonObject::fromVariantMap(*remoteNotification));
    else
        request.insert(QStringLiteral("raise"), true);
    // Compact JSON holds no newline, so the appended '\n' ends the single line the server waits
    // for with canReadLine.
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Each wait gets the full timeoutMs, so the whole call can take several times that long.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    // Only the exact line "ok\n" counts as delivered.
    return socket.readLine() == kAnswer;
}

bool SingleInstance::listen()
{
    // Only this user may hand the station anything.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = serverPath();
    if (m_server.listen(path))
        return true;
    // A socket file left by a station that ended without removing it: nobody answered on it
    // (sendToRunning failed before), so it is taken over.
    if (m_server.serverError() == QAbstractSocket::AddressInUseError) {
        // Deletes the stale socket file so the second listen can bind the same path.
        QLocalServer::removeServer(path);
        if (m_server.listen(path))
            return true;
    }
    qWarning().noquote() << "Single instance socket unavailable:" << m_server.errorString();
    return false;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        // Each socket deletes itself after disconnecting.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial line waits for more data; past 1 MiB without a newline the connection is
            // aborted.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaximumRequestBytes)
                    socket->abort();
                return;
            }
            // Unparsable input gives an empty object, which ends up in the raise branch, as does
            // any line whose remoteNotification is not an object.
            const QJsonObject request = QJsonDocument::fromJson(socket->readLine()).object();
            // The answer is sent and the connection closed before either signal is emitted.
            socket->write(kAnswer);
            socket->flush();
            socket->disconnectFromServer();
            const QJsonValue notification = request.value(QStringLiteral("remoteNotification"));
            if (notification.isObject())
                Q_EMIT remoteNotificationReceived(notification.toObject().toVariantMap());
            else
                Q_EMIT raiseRequested();
        });
    }
}
