#include "backend/storage/KeychainSecretStore.h"

#include <QCoroTimer>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <limits>
#include <memory>
#include <stdexcept>

namespace {

const QString kCheckKey = QStringLiteral("secretServiceCheck");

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

QCoro::Task<QString> KeychainSecretStore::check(std::chrono::milliseconds timeout)
{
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
