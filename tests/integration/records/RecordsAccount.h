#pragma once

#include "AccountStack.h"
#include "LogCapture.h"
#include "PairedAccount.h"
#include "StationServices.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

// A parent's account on the development backend (HTTPS) with children and recorded clips made
// through the test control, and the station's services signed in to it. One per test case; each
// test function signs in to an account of its own.
class RecordsAccount {
public:
    bool start()
    {
        QString error;
        if (!m_stack.start(&error)) {
            qWarning("stack: %s", qPrintable(error));
            return false;
        }
        m_stack.exportStationEnvironment();
        m_account = std::make_unique<PairedAccount>(m_stack.backend(), m_stack.broker());
        return true;
    }
    bool stop()
    {
        signOut();
        return m_stack.stop();
    }

    // A new account for the running test function, signed in on a fresh installation.
    bool signIn(const QString& language = QStringLiteral("en"))
    {
        m_station.reset();
        m_station = std::make_unique<StationServices>(m_stack.backend().baseUrl().toString(), language);
        // Before anything logs: the first record makes the station's own logger.
        m_logs = std::make_unique<LogCapture>();
        const QString email = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
            + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))
            + QStringLiteral("@example.org");
        m_account->createAccount(email);
        const auto user = m_station->signIn(email, QLatin1String(PairedAccount::kPassword));
        if (!user)
            return false;
        m_groupId = user->groupUUID;
        m_accessToken = user->token.accessToken;
        return true;
    }
    void signOut()
    {
        m_station.reset();
        m_logs.reset();
    }

    QString subject(const QString& name) { return m_account->createSubject(m_groupId, name); }
    // `count` clips a second apart, the newest `newestAgoSeconds` before now, oldest first; silent
    // ones are not announced on the push channel.
    QJsonArray addClips(const QString& subjectId, int count, bool silent = true, qint64 newestAgoSeconds = 60)
    {
        const qint64 oldest = QDateTime::currentMSecsSinceEpoch() - (newestAgoSeconds + count) * 1000;
        const QJsonObject body { { QStringLiteral("count"), count }, { QStringLiteral("createdAt"), oldest },
            { QStringLiteral("silent"), silent } };
        return control()
            .post(m_stack.backend().controlUrl(QStringLiteral("subjects/%1/clips").arg(subjectId)),
                QJsonDocument(body).toJson())
            .json()
            .array();
    }
    // What a camera unit's upload announces to the group, as the push channel hands it on.
    QJsonArray addAnnouncedClip(const QString& subjectId) { return addClips(subjectId, 1, false, 0); }
    // Deletes clips as another device of the account would.
    int deleteElsewhere(const QStringList& objectUuids)
    {
        const QJsonObject body { { QStringLiteral("objectUuids"), QJsonArray::fromStringList(objectUuids) } };
        return control()
            .remove(m_stack.backend().apiUrl(QStringLiteral("subject/video")), QJsonDocument(body).toJson(),
                TestHttpClient::bearer(m_accessToken) + jsonHeader())
            .status;
    }

    // The backend's request journal, oldest first, and its clearing.
    QJsonArray requests()
    {
        return control().get(m_stack.backend().controlUrl(QStringLiteral("requests"))).json().array();
    }
    // The journal's entries whose path ends with `pathEnd`.
    QList<QJsonObject> requests(const QString& method, const QString& pathEnd)
    {
        QList<QJsonObject> found;
        for (const QJsonValue& entry : requests()) {
            const QJsonObject request = entry.toObject();
            if (request.value(QStringLiteral("method")).toString() == method
                && request.value(QStringLiteral("path")).toString().endsWith(pathEnd))
                found.append(request);
        }
        return found;
    }
    void clearRequests() { control().remove(m_stack.backend().controlUrl(QStringLiteral("requests"))); }

    TestHttpClient control() const { return m_account->control(); }
    DevBackendProcess& backend() { return m_stack.backend(); }
    StationServices& station() { return *m_station; }
    // Every log record of the station since the sign-in.
    LogCapture& logs() { return *m_logs; }
    const QString& groupId() const { return m_groupId; }

    static TestHttpClient::Headers jsonHeader() { return { { "Content-Type", "application/json" } }; }
    // The query the station sends for a page of a subject's clips.
    static QJsonObject pageQuery(const QString& subjectId, int page)
    {
        return { { QStringLiteral("subject.uuid"), subjectId }, { QStringLiteral("page"), QString::number(page) },
            { QStringLiteral("size"), QStringLiteral("20") },
            { QStringLiteral("sort"), QStringLiteral("uploadCompletedAt,desc") } };
    }
    // The signature of a signed clip link.
    static QString signatureOf(const QString& url)
    {
        return QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("signature"));
    }

private:
    AccountStack m_stack;
    std::unique_ptr<PairedAccount> m_account;
    std::unique_ptr<StationServices> m_station;
    std::unique_ptr<LogCapture> m_logs;
    QString m_groupId;
    QString m_accessToken;
};
