#include "DevBackendProcess.h"
#include "StationWindow.h"

#include "backend/storage/PreferenceKeys.h"

#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString onboarding = QStringLiteral("/onboarding");
const QString signIn = QStringLiteral("/auth");

} // namespace

// A first start in the real window lands on the introduction; the pages turn by dragging, by the
// buttons and by the keyboard; finishing in any way lands on the sign-in choice and is remembered.
// The FAQ opens over the window the way home opens it, by its path.
class OnboardingWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // No desktop keyring here: the private file keeps the credentials, without waiting for one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        qputenv("QT_QUICK_BACKEND", "software");
        m_backend = std::make_unique<DevBackendProcess>();
        QString error;
        QVERIFY2(m_backend->start(&error), qPrintable(error));
        qputenv("WIMSY_CA_FILE", m_backend->certificates()->caCertificateFile().toUtf8());
        qputenv("WIMSY_API_KEY", m_backend->apiKey().toUtf8());
    }
    void cleanupTestCase() { m_backend.reset(); }

    // Each way of turning the pages, with the page it shows after each input.
    void pagesTurn_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("drag to the left") << "en" << QStringList { "drag left" } << QList<int> { 1 };
        QTest::newRow("drag back") << "en" << QStringList { "drag left", "drag right" } << QList<int> { 1, 0 };
        QTest::newRow("Next button") << "en" << QStringList { "Next", "Next" } << QList<int> { 1, 2 };
        QTest::newRow("arrow keys") << "en" << QStringList { "Right", "Right", "Right", "Left" }
                                    << QList<int> { 1, 2, 2, 1 };
        QTest::newRow("Space and Enter") << "en" << QStringList { "Space", "Enter" } << QList<int> { 1, 2 };
        QTest::newRow("Tab to Next, Space on it")
            << "en" << QStringList { "Tab", "Tab", "Space", "Space" } << QList<int> { 0, 0, 1, 2 };
        // Right to left, the next page lies to the left.
        QTest::newRow("Arabic: drag to the right") << "ar" << QStringList { "drag right" } << QList<int> { 1 };
        QTest::newRow("Arabic: arrow keys") << "ar" << QStringList { "Left", "Right" } << QList<int> { 1, 0 };
        QTest::newRow("Hebrew: Next button") << "he" << QStringList { "Next" } << QList<int> { 1 };
    }
    void pagesTurn()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, inputs);
        QFETCH(QList<int>, pages);
        StationWindow station(m_backend->baseUrl().toString(), language);
        QVERIFY(reachesOnboarding(station));

        for (int i = 0; i < inputs.size(); ++i) {
            input(station, inputs.at(i));
            QTRY_COMPARE(viewModelPage(station), pages.at(i));
            // The pager and the view model show the same page, and it comes to rest in view.
            QTRY_COMPARE(station.find("onboardingPager")->property("currentIndex").toInt(), pages.at(i));
            QTRY_VERIFY(pageAtRest(station, pages.at(i)));
            QCOMPARE(station.router().location(), onboarding);
        }
        // Only the last page has Get started, and it has nothing else.
        const bool last = pages.last() == 2;
        QTRY_COMPARE(station.shows("onboardingGetStarted"), last);
        QCOMPARE(station.shows("onboardingSkip"), !last);
        QCOMPARE(station.shows("onboardingNext"), !last);
        QCOMPARE(station.shows("onboardingDots"), !last);
    }

    // Every way out stores the flag and lands on the sign-in choice.
    void finishing_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::newRow("Return three times") << QStringList { "Return", "Return", "Return" };
        QTest::newRow("Escape on page 1") << QStringList { "Escape" };
        QTest::newRow("Skip on page 1") << QStringList { "Skip" };
        QTest::newRow("Skip on page 2") << QStringList { "Next", "Skip" };
        QTest::newRow("Get started") << QStringList { "Next", "Next", "Get started" };
        QTest::newRow("Tab to Skip, Return") << QStringList { "Tab", "Return" };
        QTest::newRow("Tab to Next, Space to the last page, Return")
            << QStringList { "Tab", "Tab", "Space", "Space", "Return" };
        QTest::newRow("Tab to Next, Space three times") << QStringList { "Tab", "Tab", "Space", "Space", "Space" };
        QTest::newRow("on the last page, back and Tab to Skip, Space")
            << QStringList { "Next", "Next", "Left", "Tab", "Space" };
    }
    void finishing()
    {
        QFETCH(QStringList, inputs);
        StationWindow station(m_backend->baseUrl().toString());
        QVERIFY(reachesOnboarding(station));
        QVERIFY(!station.stored(PreferenceKeys::hasFinishedOnboarding).has_value());

        for (const QString& each : inputs) {
            QCOMPARE(station.router().location(), onboarding);
            input(station, each);
        }

        QTRY_COMPARE(station.router().location(), signIn);
        QTRY_COMPARE(
            station.stored(PreferenceKeys::hasFinishedOnboarding), std::optional<QString>(QStringLiteral("true")));
        QTRY_VERIFY(station.find("route:/auth"));
    }

    // Once finished, a restart of the same installation goes from the splash straight to the
    // sign-in choice.
    void restartSkipsOnboarding()
    {
        QTemporaryDir home;
        {
            StationWindow first(m_backend->baseUrl().toString(), QStringLiteral("en"), home.path());
            QVERIFY(reachesOnboarding(first));
            input(first, QStringLiteral("Escape"));
            QTRY_COMPARE(first.router().location(), signIn);
            QTRY_VERIFY(first.stored(PreferenceKeys::hasFinishedOnboarding).has_value());
        }
        StationWindow again(m_backend->baseUrl().toString(), QStringLiteral("en"), home.path());
        QStringList visited;
        connect(&again.router(), &Router::locationChanged, this,
            [&visited, &again] { visited.append(again.router().location()); });
        QVERIFY(waitUntil([&] { return again.router().location() == signIn; }, 30000));
        QVERIFY2(!visited.contains(onboarding), qPrintable(visited.join(QLatin1Char(' '))));
    }

    // The three pages as a user sees them, in a left-to-right and a right-to-left language.
    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("pages");
        QTest::newRow("en") << "en" << 3;
        QTest::newRow("de") << "de" << 3;
        QTest::newRow("ru") << "ru" << 3;
        QTest::newRow("ar") << "ar" << 1;
        QTest::newRow("he") << "he" << 3;
    }
    void screenshots()
    {
        QFETCH(QString, language);
        QFETCH(int, pages);
        StationWindow station(m_backend->baseUrl().toString(), language);
        QVERIFY(reachesOnboarding(station));
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                input(station, QStringLiteral("Next"));
            QTRY_VERIFY(pageAtRest(station, page));
            QVERIFY(titleFits(station, page));
            station.screenshot(QStringLiteral("onboarding/%1-page%2.png").arg(language).arg(page + 1));
        }
    }

    // The FAQ, opened as home opens it: two answers open at once, a tap on an open one closes only
    // it; the cards work from the keyboard; Escape and the close button close it.
    void faq_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("closeWith");
        QTest::newRow("en, Escape") << "en"
                                    << "Escape";
        QTest::newRow("he, close button") << "he"
                                          << "close button";
    }
    void faq()
    {
        QFETCH(QString, language);
        QFETCH(QString, closeWith);
        StationWindow station(m_backend->baseUrl().toString(), language);
        QVERIFY(reachesOnboarding(station));
        QObject* dialog = openFaq(station);
        QVERIFY(dialog);
        QTRY_VERIFY(station.shows("faqDialog") && dialog->property("opened").toBool());
        QVERIFY(dialog->property("width").toReal() <= 664);
        QVERIFY(dialog->property("height").toReal() <= 530);
        QCOMPARE(cards(station).size(), 17);
        QCOMPARE(openCards(station), QList<int> {});

        tap(station, 0);
        QTRY_COMPARE(openCards(station), QList<int> { 0 });
        tap(station, 3);
        QTRY_COMPARE(openCards(station), (QList<int> { 0, 3 }));
        // The fourth answer keeps its two paragraphs.
        QCOMPARE(answerOf(cards(station).at(3))->property("text").toString().count(QLatin1Char('\n')), 1);
        QTest::qWait(300);
        station.screenshot(QStringLiteral("onboarding/faq-%1-two-open.png").arg(language));

        tap(station, 0);
        QTRY_COMPARE(openCards(station), QList<int> { 3 });

        // From the keyboard: Tab to the next card, Space opens it and closes it.
        station.key(Qt::Key_Tab);
        QTRY_VERIFY(cards(station).at(1)->hasActiveFocus());
        station.key(Qt::Key_Space);
        QTRY_COMPARE(openCards(station), (QList<int> { 1, 3 }));
        station.key(Qt::Key_Space);
        QTRY_COMPARE(openCards(station), QList<int> { 3 });

        if (closeWith == QLatin1String("Escape"))
            station.key(Qt::Key_Escape);
        else
            station.click("faqClose");
        QTRY_VERIFY(!station.find("faqDialog"));
        // The screen under it is still there and still takes the keyboard.
        QCOMPARE(station.router().location(), onboarding);
        station.key(language == QLatin1String("he") ? Qt::Key_Left : Qt::Key_Right);
        QTRY_COMPARE(viewModelPage(station), 1);
    }

private:
    // Runs the event loop as the station's own does, blocking until something is due, until the
    // condition holds. Waited for in passes with short sleeps between (QTRY, qWaitFor), the first
    // start stalled now and then before the splash, its check for a secret service unanswered.
    template <typename Condition> static bool waitUntil(Condition condition, int timeoutMs)
    {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (condition())
                loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        poll.start();
        if (!condition())
            loop.exec();
        return condition();
    }

    // The first start shows the introduction; the window then has the keyboard.
    static bool reachesOnboarding(StationWindow& station)
    {
        if (!waitUntil([&] { return station.router().location() == onboarding && station.find("route:/onboarding"); },
                30000)) {
            qWarning() << "stayed on" << station.router().location();
            return false;
        }
        station.window.requestActivate();
        return QTest::qWaitForWindowActive(&station.window);
    }

    static QObject* viewModel(StationWindow& station)
    {
        QQuickItem* screen = station.find("route:/onboarding");
        return screen ? screen->property("viewModel").value<QObject*>() : nullptr;
    }
    static int viewModelPage(StationWindow& station)
    {
        QObject* model = viewModel(station);
        return model ? model->property("currentPage").toInt() : -1;
    }

    // The page lies exactly over the pager, not on its way there.
    static bool pageAtRest(StationWindow& station, int page)
    {
        QQuickItem* pager = station.find("onboardingPager");
        QQuickItem* shown = station.find(QStringLiteral("onboardingPage%1").arg(page));
        return pager && shown && shown->mapToScene(QPointF()) == pager->mapToScene(QPointF());
    }

    // The title of the page is drawn whole: no line cut off below its box.
    static bool titleFits(StationWindow& station, int page)
    {
        QQuickItem* shown = station.find(QStringLiteral("onboardingPage%1").arg(page));
        QQuickItem* title = StationWindow::findIn(shown, QStringLiteral("onboardingTitle"));
        if (!title)
            return false;
        const bool truncated = title->property("truncated").toBool();
        if (truncated)
            qWarning() << "title cut off on page" << page + 1 << title->property("text").toString();
        return !truncated;
    }

    static void drag(StationWindow& station, bool toTheLeft)
    {
        const int y = 300;
        const int from = toTheLeft ? 800 : 200;
        const int to = toTheLeft ? 200 : 800;
        QTest::mousePress(&station.window, Qt::LeftButton, {}, QPoint(from, y));
        for (int step = 1; step <= 12; ++step)
            QTest::mouseMove(&station.window, QPoint(from + (to - from) * step / 12, y), 16);
        QTest::mouseRelease(&station.window, Qt::LeftButton, {}, QPoint(to, y), 16);
    }

    static void input(StationWindow& station, const QString& what)
    {
        static const QHash<QString, Qt::Key> keys {
            { QStringLiteral("Return"), Qt::Key_Return },
            { QStringLiteral("Enter"), Qt::Key_Enter },
            { QStringLiteral("Space"), Qt::Key_Space },
            { QStringLiteral("Escape"), Qt::Key_Escape },
            { QStringLiteral("Right"), Qt::Key_Right },
            { QStringLiteral("Left"), Qt::Key_Left },
            { QStringLiteral("Tab"), Qt::Key_Tab },
        };
        static const QHash<QString, const char*> buttons {
            { QStringLiteral("Next"), "onboardingNext" },
            { QStringLiteral("Skip"), "onboardingSkip" },
            { QStringLiteral("Get started"), "onboardingGetStarted" },
        };
        if (keys.contains(what)) {
            station.key(keys.value(what));
        } else if (buttons.contains(what)) {
            const char* name = buttons.value(what);
            QTRY_VERIFY(station.shows(name));
            station.click(name);
        } else if (what == QLatin1String("drag left") || what == QLatin1String("drag right")) {
            drag(station, what == QLatin1String("drag left"));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown input ") + what));
        }
    }

    // Opens the FAQ the way home does: Dialogs.openDialog with its path.
    static QObject* openFaq(StationWindow& station)
    {
        QQmlComponent opener(station.window.engine());
        opener.setData("import QtQuick\nimport Wimsy\n"
                       "QtObject { function open(host) { return Dialogs.openDialog(host, \"/faq\") } }",
            QUrl());
        std::unique_ptr<QObject> object(opener.create());
        if (!object) {
            qWarning() << opener.errorString();
            return nullptr;
        }
        QVariant dialog;
        QMetaObject::invokeMethod(object.get(), "open", Q_RETURN_ARG(QVariant, dialog),
            Q_ARG(QVariant, QVariant::fromValue(station.window.contentItem())));
        return dialog.value<QObject*>();
    }

    static QList<QQuickItem*> cards(StationWindow& station)
    {
        QList<QQuickItem*> found;
        for (int i = 0;; ++i) {
            QQuickItem* card = station.find(QStringLiteral("faqCard%1").arg(i));
            if (!card)
                return found;
            found.append(card);
        }
    }
    // A click on a card where it stands now: the cards' column moves the cards below an opened
    // one only when it is next laid out.
    static void tap(StationWindow& station, int index)
    {
        QQuickItem* card = cards(station).value(index);
        QVERIFY(card);
        card->parentItem()->ensurePolished();
        station.click(card);
    }
    static QQuickItem* answerOf(QQuickItem* card) { return StationWindow::findIn(card, QStringLiteral("faqAnswer")); }
    static QList<int> openCards(StationWindow& station)
    {
        QList<int> open;
        const QList<QQuickItem*> all = cards(station);
        for (int i = 0; i < all.size(); ++i) {
            if (all.at(i)->property("expanded").toBool() && answerOf(all.at(i))->isVisible())
                open.append(i);
        }
        return open;
    }

    std::unique_ptr<DevBackendProcess> m_backend;
};

QTEST_MAIN(OnboardingWindowTest)
#include "OnboardingWindowTest.moc"
