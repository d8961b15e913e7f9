#include "ManualWatchdogTimer.h"

#include "media/PeerConnectionReconnecter.h"

#include <QtTest>

Q_DECLARE_METATYPE(IceConnectionState)
Q_DECLARE_METATYPE(PeerConnectionState)

class ReconnecterTest : public QObject {
    Q_OBJECT
private:
    ManualWatchdogTimer* m_timer = nullptr;
    std::unique_ptr<PeerConnectionReconnecter> m_reconnecter;
    int m_actions = 0;

private Q_SLOTS:
    void init()
    {
        auto timer = std::make_unique<ManualWatchdogTimer>();
        m_timer = timer.get();
        m_reconnecter = std::make_unique<PeerConnectionReconnecter>(std::move(timer));
        m_actions = 0;
        // What configure does with a fresh peer connection: listen, and take the replayed states.
        m_reconnecter->configure(nullptr, [this] { ++m_actions; });
        m_reconnecter->iceConnectionStateChanged(IceConnectionState::fresh);
        m_reconnecter->connectionStateChanged(PeerConnectionState::fresh);
    }

    void startsWithFiveSecondsOnTheReplayedNewState()
    {
        QVERIFY(m_timer->isPending());
        QCOMPARE(m_timer->lastInterval, std::chrono::milliseconds(5000));
        QCOMPARE(m_actions, 0);
    }

    void iceStateDecidesWhetherTheTimerRuns_data()
    {
        QTest::addColumn<IceConnectionState>("state");
        QTest::addColumn<bool>("pending");
        QTest::newRow("new") << IceConnectionState::fresh << true;
        QTest::newRow("checking") << IceConnectionState::checking << true;
        QTest::newRow("completed") << IceConnectionState::completed << false;
        QTest::newRow("connected") << IceConnectionState::connected << false;
        QTest::newRow("count") << IceConnectionState::count << true;
        QTest::newRow("failed") << IceConnectionState::failed << true;
        QTest::newRow("disconnected") << IceConnectionState::disconnected << true;
        QTest::newRow("closed") << IceConnectionState::closed << false;
    }
    void iceStateDecidesWhetherTheTimerRuns()
    {
        QFETCH(IceConnectionState, state);
        QFETCH(bool, pending);
        m_reconnecter->iceConnectionStateChanged(state);
        QCOMPARE(m_timer->isPending(), pending);
    }

    void iceConnectedWithinTheIntervalNeverRenegotiates()
    {
        m_reconnecter->iceConnectionStateChanged(IceConnectionState::checking);
        m_reconnecter->iceConnectionStateChanged(IceConnectionState::connected);
        QVERIFY(!m_timer->fire());
        QCOMPARE(m_actions, 0);
    }

    void expiryActsUnlessConnectedOrClosed_data()
    {
        QTest::addColumn<PeerConnectionState>("state");
        QTest::addColumn<int>("actions");
        QTest::addColumn<bool>("pendingAfter");
        QTest::newRow("new") << PeerConnectionState::fresh << 1 << true;
        QTest::newRow("connecting") << PeerConnectionState::connecting << 1 << true;
        QTest::newRow("disconnected") << PeerConnectionState::disconnected << 1 << true;
        QTest::newRow("failed") << PeerConnectionState::failed << 1 << true;
        QTest::newRow("connected") << PeerConnectionState::connected << 0 << false;
        QTest::newRow("closed") << PeerConnectionState::closed << 0 << false;
    }
    void expiryActsUnlessConnectedOrClosed()
    {
        QFETCH(PeerConnectionState, state);
        QFETCH(int, actions);
        QFETCH(bool, pendingAfter);
        m_reconnecter->iceConnectionStateChanged(IceConnectionState::disconnected);
        m_reconnecter->connectionStateChanged(state);
        QVERIFY(m_timer->fire());
        QCOMPARE(m_actions, actions);
        QCOMPARE(m_timer->isPending(), pendingAfter);
    }

    void checkingForeverRenegotiatesEveryInterval()
    {
        m_reconnecter->iceConnectionStateChanged(IceConnectionState::checking);
        m_reconnecter->connectionStateChanged(PeerConnectionState::connecting);
        for (int expiry = 1; expiry <= 3; ++expiry) {
            QVERIFY(m_timer->fire());
            QCOMPARE(m_actions, expiry);
            QCOMPARE(m_timer->lastInterval, std::chrono::milliseconds(5000));
        }
        // Once the connection is up, the next expiry ends the cycle without asking.
        m_reconnecter->connectionStateChanged(PeerConnectionState::connected);
        QVERIFY(m_timer->fire());
        QCOMPARE(m_actions, 3);
        QVERIFY(!m_timer->isPending());
    }
};

QTEST_GUILESS_MAIN(ReconnecterTest)
#include "ReconnecterTest.moc"
