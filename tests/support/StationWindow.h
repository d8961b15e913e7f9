#pragma once

#include "StationServices.h"

#include "app/MyAppRunner.h"
#include "core/ServiceRegistry.h"
#include "ui/navigation/RouterConfiguration.h"

#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <functional>
#include <optional>

// The station as start-up builds it (StationServices), its window shown at the 1024 x 750
// reference size. For end-to-end tests of the screens: find items by objectName (popups and dialogs
// included), click and type as a user would, save screenshots into build/screenshots.
class StationWindow {
public:
    // Runs before the window starts, to store what an earlier run of the station would have left.
    using Preparation = std::function<void(PreferenceStore& store)>;

    // `language` ("ar", "he", "de"…) is the user's language, as LANGUAGE chooses it for a user.
    // `home`, when given, is used instead of a new temporary one: a window on the home of an earlier
    // one is the same installation started again. `prepare` runs before the window starts.
    explicit StationWindow(const QString& baseUrl, const QString& language = QStringLiteral("en"),
        const QString& home = {}, const Preparation& prepare = {})
        : services(baseUrl, language, home)
    {
        if (prepare)
            prepare(ServiceRegistry::instance().get<PreferenceStore>());
        window.resize(1024, 750);
        MyAppRunner::run(window);
        window.show();
    }
    StationWindow(const QString& baseUrl, const QString& language, const Preparation& prepare)
        : StationWindow(baseUrl, language, QString(), prepare)
    { }
    ~StationWindow()
    {
        window.close();
        window.setSource({});
        // What the screens handed to deleteLater goes now, while their engine and services exist:
        // left queued, it would be deleted in the next window's first event loop, among the next
        // station's objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    StationWindow(const StationWindow&) = delete;
    StationWindow& operator=(const StationWindow&) = delete;

    Router& router() { return RouterConfiguration::getInstance().mainContext(); }
    QString home() const { return services.home(); }

    // The first visible-or-not item with this objectName anywhere in the window, popups included
    // (they live in the window's overlay, outside the root object; a popup named so is found as
    // its item).
    QQuickItem* find(const QString& objectName) { return findIn(window.contentItem(), objectName); }
    QQuickItem* find(const char* objectName) { return find(QLatin1String(objectName)); }
    static QQuickItem* findIn(QQuickItem* root, const QString& objectName)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == objectName)
            return root;
        // A popup (dialog, menu) is no item itself: its item in the overlay stands for it.
        QObject* owner = root->parent();
        if (owner && owner != root->parentItem() && owner->inherits("QQuickPopup") && owner->objectName() == objectName)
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

    std::optional<QString> stored(const QString& key) { return services.stored(key); }

    // Saves the window as it looks now into build/screenshots/<name> (subfolders allowed).
    void screenshot(const QString& name)
    {
        const QString path = QStringLiteral(WIMSY_SCREENSHOT_DIR "/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY2(window.grabWindow().save(path), qPrintable(path));
    }

    StationServices services;
    QQuickView window;
};
