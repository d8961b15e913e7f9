/*
 * Tests ErrorHandler, which turns an AppError into a dialog presentation map and later performs
 * the chosen action. HookRecorder builds the handler from three recording parts: a
 * CleanDataUseCase whose storage cleaning takes a moment, a device repository that notes a
 * forgotten id, and a router with only the /auth route. Each of these effects is written to one
 * steps list. The tests check which action and message prepare returns, that session-ending
 * failures clean up before routing, that a failure is logged, and the full path from a QML dialog
 * button.
 */
#include "FakeRepositories.h"
#include "InMemoryLogStore.h"
#include "StationWindow.h"

#include "backend/usecase/CleanDataUseCase.h"
#include "ui/navigation/RouterConfiguration.h"

#include "backend/http/exceptions/GeneralException.h"
#include "backend/http/exceptions/NotFoundException.h"
#include "core/exceptions/NoGroupIdFoundException.h"
#include "core/exceptions/UnauthorizedException.h"
#include "core/ServiceRegistry.h"
#include "logging/LogWriter.h"
#include "ui/dialogs/ErrorHandler.h"

#include <QCoroTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <chrono>

using namespace std::chrono_literals;

// Records what the error dialog's button set in motion, in order: the store's cleaning (which takes
// a moment, so the route must wait for it), a forgotten device id, where the root router went.
class HookRecorder {
public:
    // The 5 ms wait makes the order visible: a route taken without awaiting the cleaning would
    // land between clean started and clean finished.
    class SlowStorage : public FakeStorageRepository {
    public:
        SlowStorage(CallLog& quiet, QStringList& steps) : FakeStorageRepository(quiet), m_steps(steps) { }
        QCoro::Task<Result<void>> clearCache() override
        {
            m_steps << QStringLiteral("clean started");
            QTimer timer;
            timer.start(5ms);
            co_await timer;
            m_steps << QStringLiteral("clean finished");
            co_return Result<void>::success();
        }

    private:
        QStringList& m_steps;
    };
    class Devices : public FakeDeviceRepository {
    public:
        Devices(CallLog& quiet, QStringList& steps) : FakeDeviceRepository(quiet), m_steps(steps) { }
        // Forgetting the device id is recorded as a step, so its timing relative to prepare can be
        // checked.
        void cleanDeviceId() override { m_steps << QStringLiteral("forget device"); }

    private:
        QStringList& m_steps;
    };

    std::shared_ptr<ErrorHandler> handler()
    {
        auto storage = std::make_shared<SlowStorage>(quiet, steps);
        auto devices = std::make_shared<Devices>(quiet, steps);
        auto signInState = std::make_shared<SignInState>();
        auto cleanData = std::make_shared<CleanDataUseCase>(storage, std::make_shared<FakeSubjectsRepository>(quiet),
            devices, std::make_shared<FakeUserRepository>(quiet), signInState);
        // A single /auth route is enough, since the tests only look at where replace goes.
        routes = std::make_shared<RouterConfiguration>(storage, signInState,
            QList<Route> { Route::toScreen(QStringLiteral("/auth"), "ui/navigation/RoutePlaceholder.qml") });
        // Every replace on the root router appends go plus the new location. The lambda captures
        // this, so the recorder is kept for the whole test in m_recorder.
        QObject::connect(routes->router(), &Router::replaced,
            [this](const QVariantMap& entry) { steps << QStringLiteral("go ") + entry.value("location").toString(); });
        return std::make_shared<ErrorHandler>(cleanData, devices, routes);
    }

    // Call log shared by all the fakes; only steps is checked.
    CallLog quiet;
    QStringList steps;
    // Keeps the router configuration whose replaced signal feeds steps.
    std::shared_ptr<RouterConfiguration> routes;
};

class ErrorHandlerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Resets first, so the log store and handler registered here are the only ones the test
        // sees.
        ServiceRegistry::instance().reset();
        m_store = std::make_shared<InMemoryLogStore>();
        // Registered as the LogStore so logged failures land in memory, where
        // failureIsLoggedAsHandleError reads them.
        ServiceRegistry::instance().registerSingletonSafe<LogStore>(m_store);
        m_recorder = std::make_unique<HookRecorder>();
        ServiceRegistry::instance().registerSingletonSafe(m_recorder->handler());
    }
    void cleanup() { ServiceRegistry::instance().reset(); }

    void sessionEndingFailuresCleanUpThenGoToSignIn_data()
    {
        QTest::addColumn<int>("kind");
        // Kind 0 builds an UnauthorizedException and kind 1 a NoGroupIdFoundException; both must
        // end the session.
        QTest::newRow("unauthorized") << 0;
        QTest::newRow("no group") << 1;
    }
    void sessionEndingFailuresCleanUpThenGoToSignIn()
    {
        QFETCH(int, kind);
        auto& handler = ServiceRegistry::instance().get<ErrorHandler>();
        const ExceptionPtr exception = kind == 0 ? ExceptionPtr(std::make_shared<UnauthorizedException>())
                                                 : ExceptionPtr(std::make_shared<NoGroupIdFoundException>());
        const QVariantMap presentation = handler.prepare(AppError(exception));
        QCOMPARE(presentation.value("action").toInt(), int(ErrorHandler::EndSession));
        // Nothing happens before the user confirms.
        QVERIFY(m_recorder->steps.isEmpty());

        // The presentation's action number is handed back, as a dialog button would do.
        handler.perform(presentation.value("action").toInt());
        // Cleaning must start and finish before the router goes to /auth; QTRY waits out the 5 ms
        // cleaning.
        QTRY_COMPARE(m_recorder->steps,
                     (QStringList{"clean started", "clean finished", "go /auth"}));
    }

    void missingDeviceForgetsTheDeviceIdBeforeTheDialog()
    {
        auto& handler = ServiceRegistry::instance().get<ErrorHandler>();
        ErrorResponse body;
        // Error code 1 with status 404 makes prepare forget the device id at once, before any
        // dialog is shown.
        body.errorCode = 1;
        body.status = 404;
        const QVariantMap presentation = handler.prepare(AppError(std::make_shared<NotFoundException>(body)));
        QCOMPARE(m_recorder->steps, QStringList{"forget device"});
        QCOMPARE(presentation.value("action").toInt(), int(ErrorHandler::CloseDialog));
        QCOMPARE(presentation.value("message").toString(), QStringLiteral("Device doesn't exist. Please try again."));

        // Another code of the same class only closes the dialog.
        body.errorCode = 20;
        m_recorder->steps.clear();
        handler.prepare(AppError(std::make_shared<NotFoundException>(body)));
        QVERIFY(m_recorder->steps.isEmpty());
    }

    void failureIsLoggedAsHandleError()
    {
        ServiceRegistry::instance().get<ErrorHandler>().prepare(AppError(std::make_shared<GeneralException>()));
        // Flushes the writer so the row is in the store before it is read.
        LogWriter::shared()->flush();
        const auto rows = m_store->rows();
        // Exactly one row, because prepare logs once per error.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().message, QStringLiteral("handleError: GeneralException"));
        QCOMPARE(rows.first().getLevel(), LogLevel::error);
        QCOMPARE(rows.first().getType(), LogType::error);
    }

    // The whole road through QML: the dialog shows the text, its button ends the session.
    void dialogButtonEndsTheSession()
    {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Inline scene whose fail function calls Dialogs.handleError and returns the dialog it
        // opens.
        view.setSource(QUrl(QStringLiteral("data:text/plain,") + QString::fromUtf8(QUrl::toPercentEncoding(
            QStringLiteral("import QtQuick\nimport Wimsy\nItem { id: root; width: 800; height: 600\n"
                           "function fail(error) { return Dialogs.handleError(root, error) } }")))));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QVariant dialogValue;
        // The AppError is passed in as a QVariant, as QML would pass it.
        QVERIFY(QMetaObject::invokeMethod(view.rootObject(), "fail", Q_RETURN_ARG(QVariant, dialogValue),
                                          Q_ARG(QVariant, QVariant::fromValue(AppError(std::make_shared<UnauthorizedException>())))));
        auto* dialog = dialogValue.value<QObject*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->property("title").toString(),
                 QStringLiteral("Due to your inactivity, you have been automatically logged out to secure your "
                                "account. Please log in again."));
        // The click is made only once the dialog is open.
        QTRY_VERIFY(dialog->property("opened").toBool());

        auto* contentItem = dialog->property("contentItem").value<QQuickItem*>();
        // The first button, found by its objectName inside the dialog's content item.
        auto* button = StationWindow::findIn(contentItem, QStringLiteral("dialogButton0"));
        QVERIFY(button);
        QCOMPARE(button->property("text").toString(), QStringLiteral("OK"));
        // Mapped to scene coordinates because the click is sent to the window.
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());

        QTRY_COMPARE(m_recorder->steps, (QStringList{"clean started", "clean finished", "go /auth"}));
    }

private:
    std::shared_ptr<InMemoryLogStore> m_store;
    std::unique_ptr<HookRecorder> m_recorder;
};

QTEST_MAIN(ErrorHandlerTest)
#include "ErrorHandlerTest.moc"
