/*
 * Tests AppLogsViewmodel and its QML screen against ControlledRepository, whose generateAppLogs
 * stays suspended until release() is called. This lets tests see the loading state during a load
 * and the published text or error afterwards. They also check the bindings in AppLogsScreen.qml,
 * and that a view model whose screen is closed during a load is deleted only after that load ends.
 * The repository is registered in ServiceRegistry so that a view model created by the QML screen
 * also uses it.
 */
#include "features/logs/AppLogsViewmodel.h"
#include "backend/http/exceptions/GeneralException.h"
#include "backend/repository/AppLogRepository.h"
#include "core/ServiceRegistry.h"

#include <QCoroSignal>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

namespace {

// Answers generateAppLogs when the test releases it, so a load can be caught while it runs.
class ControlledRepository : public QObject, public AppLogRepository {
    Q_OBJECT
public:
    // Counts each call, then waits for released. answer is read after the wait, so a change made
    // before release() is what gets returned.
    QCoro::Task<Result<QString>> generateAppLogs() override
    {
        ++calls;
        co_await qCoro(this, &ControlledRepository::released);
        co_return answer;
    }
    // Returns a failure. No test here depends on this method.
    QCoro::Task<Result<AppLogParts>> generateAppLogParts() override
    {
        co_return Result<AppLogParts>::failure(std::make_shared<AppException>(QStringLiteral("not used")));
    }
    void release() { Q_EMIT released(); }

    // The default answer that the success tests expect to see.
    Result<QString> answer = Result<QString>::success(QStringLiteral("Build config\n------------\n"));
    int calls = 0;

Q_SIGNALS:
    void released();
};

} // namespace

class AppLogsViewmodelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        ServiceRegistry::instance().reset();
        m_repository = std::make_shared<ControlledRepository>();
        // The QML screen builds its own view model, which finds this repository through the
        // registry. screenShowsTheLogAsSelectableText checks that it made exactly one call.
        ServiceRegistry::instance().registerSingletonSafe<AppLogRepository>(m_repository);
    }
    void cleanup()
    {
        // Runs pending deleteLater calls before the repository is dropped, so no deleted view
        // model outlives it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_repository.reset();
        ServiceRegistry::instance().reset();
    }

    void loadPublishesTheLog()
    {
        AppLogsViewmodel viewModel(m_repository);
        QSignalSpy logsChanged(&viewModel, &AppLogsViewmodel::logsChanged);
        QSignalSpy errors(&viewModel, &AppLogsViewmodel::error);
        QCOMPARE(viewModel.logs(), QString());

        viewModel.load();
        // load() returns at once, and loading stays true until the repository is released.
        QVERIFY(viewModel.loading());
        m_repository->release();
        // Completion arrives through the event loop, so QTRY polls until loading clears.
        QTRY_VERIFY(!viewModel.loading());

        QCOMPARE(viewModel.logs(), QStringLiteral("Build config\n------------\n"));
        // A successful load emits logsChanged exactly once.
        QCOMPARE(logsChanged.count(), 1);
        QCOMPARE(errors.count(), 0);
    }

    void failureGoesToTheErrorStreamAndLeavesTheTextEmpty()
    {
        m_repository->answer = Result<QString>::failure(std::make_shared<GeneralException>());
        AppLogsViewmodel viewModel(m_repository);
        QSignalSpy errors(&viewModel, &AppLogsViewmodel::error);

        viewModel.load();
        m_repository->release();
        QTRY_VERIFY(!viewModel.loading());

        QCOMPARE(errors.count(), 1);
        // The error signal carries an AppError whose text is the exception's class name. The log
        // text stays empty.
        QCOMPARE(errors.first().first().value<AppError>().text(), QStringLiteral("GeneralException"));
        QCOMPARE(viewModel.logs(), QString());
    }

    void screenShowsTheLogAsSelectableText()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Wimsy/features/logs/AppLogsScreen.qml")));
        std::unique_ptr<QObject> screen(component.create());
        QVERIFY2(screen, qPrintable(component.errorString()));
        // Creating the screen starts one load by itself, before anything is released.
        QCOMPARE(m_repository->calls, 1);

        auto* title = screen->findChild<QObject*>(QStringLiteral("appLogsTitle"));
        auto* text = screen->findChild<QObject*>(QStringLiteral("appLogsText"));
        QVERIFY(title && text);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Show app logs"));
        QCOMPARE(text->property("text").toString(), QString());
        // The text is read-only but selectable with the mouse.
        QCOMPARE(text->property("readOnly").toBool(), true);
        QCOMPARE(text->property("selectByMouse").toBool(), true);

        m_repository->release();
        QTRY_COMPARE(text->property("text").toString(), QStringLiteral("Build config\n------------\n"));
    }

    // Closing the screen during a load does not free the view model under the running load; it
    // goes once the load has finished.
    void viewModelOutlivesItsScreenUntilTheLoadEnds()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Wimsy/features/logs/AppLogsScreen.qml")));
        std::unique_ptr<QObject> screen(component.create());
        QVERIFY2(screen, qPrintable(component.errorString()));
        // Guarded by a QPointer, so the test can see when the view model is deleted.
        QPointer<QObject> viewModel = screen->property("viewModel").value<QObject*>();
        QVERIFY(viewModel);
        QVERIFY(viewModel->property("loading").toBool());

        // Destroying the screen and running deferred deletes must not free the view model while
        // its load is suspended.
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(viewModel);

        m_repository->release();
        // After release the load finishes, the view model is deleted, and the QPointer becomes
        // null.
        QTRY_VERIFY(viewModel.isNull());
    }

private:
    std::shared_ptr<ControlledRepository> m_repository;
};

// QTEST_MAIN provides the GUI application object that the QML screen needs.
QTEST_MAIN(AppLogsViewmodelTest)
#include "AppLogsViewmodelTest.moc"
