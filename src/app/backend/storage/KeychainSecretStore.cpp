#include "backend/storage/KeychainSecretStore.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <atomic>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

const QString kCheckKey = QStringLiteral("secretServiceCheck");
const QString kSecretServiceName = QStringLiteral("org.freedesktop.secrets");
// Names the connections made to ask the bus, one per question.
std::atomic<int> s_busQueries { 0 };

QString busQueryName()
{
    return QStringLiteral("wimsy-secret-service-query-%1").arg(++s_busQueries);
}

QString noBusReason(const QDBusConnection& bus)
{
    const QString reason = bus.lastError().message();
    return reason.isEmpty() ? QStringLiteral("no session bus") : QStringLiteral("no session bus: ") + reason;
}

// One call to the bus itself, answered or failed within the time (the bus answers name queries in
// milliseconds). The reply, or nothing when the call failed.
QCoro::Task<std::optional<QDBusMessage>> askBus(
    QDBusConnection bus, const QString& method, const QVariantList& arguments, std::chrono::milliseconds timeout)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), method);
    message.setArguments(arguments);
    QDBusPendingCallWatcher watcher(bus.asyncCall(message, int(timeout.count())));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    if (watcher.isError())
        co_return std::nullopt;
    co_return watcher.reply();
}

struct JobOutcome {
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString text;
};

// Runs one job to its end. The outcome is taken from a direct connection made before start(): a
// missing backend answers inside start(), before anyone could await the signal.
//
// The wait is on a timer of our own, not on the job: a job may be deleted right after it finished
// (or without finishing), and a resumption or time-out bound to the job would then never come.
QCoro::Task<std::optional<JobOutcome>> runJob(
    QKeychain::Job* job, std::chrono::milliseconds timeout = std::chrono::milliseconds { -1 })
{
    auto outcome = std::make_shared<std::optional<JobOutcome>>();
    QTimer waiter;
    waiter.setSingleShot(true);
    QObject::connect(job, &QKeychain::Job::finished, &waiter, [outcome, &waiter](QKeychain::Job* finished) {
        JobOutcome result { finished->error(), finished->errorString(), {} };
        if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
            result.text = reader->textData();
        *outcome = result;
        waiter.start(0);
    });
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->start();
    if (*outcome)
        co_return *outcome;
    // Without a limit the timer only stands for the job's answer.
    waiter.start(timeout.count() >= 0 ? timeout : std::chrono::milliseconds { std::numeric_limits<int>::max() });
    co_await waiter;
    co_return *outcome;
}

[[noreturn]] void raise(const QString& what, const QString& key, const JobOutcome& outcome)
{
    throw std::runtime_error(
        QStringLiteral("Secret service: %1 \"%2\" failed: %3").arg(what, key, outcome.errorText).toStdString());
}

} // namespace

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = *co_await runJob(job);
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        raise(QStringLiteral("reading"), key, outcome);
    co_return outcome.text;
}

QCoro::Task<void> KeychainSecretStore::write(QString key, QString value)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome outcome = *co_await runJob(job);
    if (outcome.error != QKeychain::NoError)
        raise(QStringLiteral("writing"), key, outcome);
}

QCoro::Task<void> KeychainSecretStore::remove(QString key)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = *co_await runJob(job);
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        raise(QStringLiteral("removing"), key, outcome);
}

QCoro::Task<QString> KeychainSecretStore::absentFromBus(std::chrono::milliseconds timeout)
{
    // A connection of its own, made for this question: the shared one would keep a failed first
    // attempt for the rest of the run, while a desktop session may start its bus later.
    const QString name = busQueryName();
    // The address as the environment gives it now (Qt keeps the first one it resolved).
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    const QDBusConnection bus = address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)
                                                  : QDBusConnection::connectToBus(address, name);
    QString answer;
    if (!bus.isConnected()) {
        answer = noBusReason(bus);
    } else {
        QVariantList serviceName;
        serviceName.append(kSecretServiceName);
        const std::optional<QDBusMessage> owned
            = co_await askBus(bus, QString::fromLatin1("NameHasOwner"), serviceName, timeout);
        std::optional<QDBusMessage> activatable;
        if (owned && !owned->arguments().value(0).toBool())
            activatable = co_await askBus(bus, QString::fromLatin1("ListActivatableNames"), QVariantList(), timeout);
        if (!owned || (!owned->arguments().value(0).toBool() && !activatable))
            answer = QString::fromLatin1("the session bus does not answer");
        else if (activatable && !activatable->arguments().value(0).toStringList().contains(kSecretServiceName))
            answer = QString::fromLatin1("the session bus has no secret service");
    }
    QDBusConnection::disconnectFromBus(name);
    co_return answer;
}

QCoro::Task<QString> KeychainSecretStore::check(std::chrono::milliseconds timeout)
{
    if (const QString absent = co_await absentFromBus(timeout); !absent.isEmpty())
        co_return absent;
    // A write, not a read: a service that is reachable but has no usable collection (a headless
    // session without a keyring) answers reads and only fails, or waits for a prompt, on writes.
    auto* writer = new QKeychain::WritePasswordJob(m_service);
    writer->setKey(kCheckKey);
    writer->setTextData(QStringLiteral("1"));
    const auto written = co_await runJob(writer, timeout);
    if (!written)
        co_return QStringLiteral("no answer within %1 ms").arg(timeout.count());
    if (written->error != QKeychain::NoError)
        co_return written->errorText.isEmpty() ? QStringLiteral("error %1").arg(int(written->error))
                                               : written->errorText;

    auto* remover = new QKeychain::DeletePasswordJob(m_service);
    remover->setKey(kCheckKey);
    const auto removed = co_await runJob(remover, timeout);
    if (!removed)
        co_return QStringLiteral("no answer within %1 ms").arg(timeout.count());
    if (removed->error != QKeychain::NoError)
        co_return removed->errorText;
    co_return QString();
}
