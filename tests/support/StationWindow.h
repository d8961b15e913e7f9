#pragma once

#include "app/Dependencies.h"
#include "app/MyAppRunner.h"
#include "backend/storage/PreferenceStore.h"
#include "core/BuildVariant.h"
#include "core/ServiceRegistry.h"
#include "l10n/LocalizationScope.h"
#include "ui/navigation/RouterConfiguration.h"

#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

// The station as start-up builds it (development variant, every service registered), its window
// shown at the 1024 x 750 reference size, with settings and data of its own in a temporary HOME:
// every start is a first start unless a test stores something before. For end-to-end tests of the
// screens: find items by objectName (popups and dialogs included), click and type as a user would,
// save screenshots into build/screenshots.
class StationWindow {
public:
    // `language` ("ar", "he", "de"…) is the user's language, as LANGUAGE chooses it for a user.
    explicit StationWindow(const QString& baseUrl, const QString& language = QStringLiteral("en"))
    {
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", m_home.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("WIMSY_BASE_URL", baseUrl.toUtf8());
        ServiceRegistry::instance().reset();
        initVariant(BuildVariant::development());
        // Registered first, so start-up keeps it instead of the process's system language.
        ServiceRegistry::instance().registerSingletonSafe(
            std::make_shared<LocalizationScope>(QStringList { language }));
        initDependencies();
        window.resize(1024, 750);
        MyAppRunner::run(window);
        window.show();
    }
    ~StationWindow()
    {
        window.close();
        window.setSource({});
        ServiceRegistry::instance().reset();
    }
    StationWindow(const StationWindow&) = delete;
    StationWindow& operator=(const StationWindow&) = delete;

    Router& router() { return RouterConfiguration::getInstance().mainContext(); }
    QString home() const { return m_home.path(); }

    // The first visible-or-not item with this objectName anywhere in the window, popups included
    // (they live in the window's overlay, outside the root object).
    QQuickItem* find(const QString& objectName) { return findIn(window.contentItem(), objectName); }
    QQuickItem* find(const char* objectName) { return find(QLatin1String(objectName)); }
    static QQuickItem* findIn(QQuickItem* root, const QString& objectName)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == objectName)
            return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = findIn(child, objectName))
                return found;
        }
        return nullptr;
    }
    // The settings dialog over the window, open, hosting the settings router (as the home screen
    // opens it).
    std::unique_ptr<QObject> openSettingsDialog()
    {
        QQmlComponent component(window.engine());
        component.setData("import Wimsy\nRouterDialog { router: SettingsRouterConfiguration.router }", QUrl());
        std::unique_ptr<QObject> dialog(component.createWithInitialProperties(
            { { QStringLiteral("parent"), QVariant::fromValue(window.contentItem()) } }));
        if (!dialog)
            qWarning() << component.errorString();
        else
            QMetaObject::invokeMethod(dialog.get(), "open");
        return dialog;
    }

    // Whether the item exists and is shown.
    bool shows(const char* objectName)
    {
        QQuickItem* item = find(objectName);
        return item && item->isVisible() && item->opacity() > 0;
    }

    // A left click in the middle of the item.
    void click(QQuickItem* item)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    }
    void click(const char* objectName) { click(find(objectName)); }
    // Focuses the item by a click, then types the text key by key.
    void type(const char* objectName, const QString& text)
    {
        click(objectName);
        for (const QChar character : text)
            QTest::keyClick(&window, character.toLatin1());
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(&window, key, modifiers); }

    std::optional<QString> stored(const QString& key)
    {
        return QCoro::waitFor(ServiceRegistry::instance().get<PreferenceStore>().getString(key));
    }

    // Saves the window as it looks now into build/screenshots/<name> (subfolders allowed).
    void screenshot(const QString& name)
    {
        const QString path = QStringLiteral(WIMSY_SCREENSHOT_DIR "/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY2(window.grabWindow().save(path), qPrintable(path));
    }

    QQuickView window;

private:
    QTemporaryDir m_home;
};
