/*
 * Loads a QML gallery in English and then in Arabic, with every image and animation file from the
 * app's resources, and checks the result. Each file must load and visibly draw, and shared
 * controls must lay out from the start of the line. The helpers walk the view's item tree into one
 * flat list, which the checks filter by object name or class name. A LocalizationScope is
 * registered once in the service registry, and each test sets its language before building a view.
 * A second test builds an inline scene to drive the password field's eye.
 */
#include "core/ServiceRegistry.h"
#include "l10n/LocalizationScope.h"

#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

namespace {

// Depth-first with each parent before its children. The list is a snapshot, so callers walk again
// to see items created after an earlier walk.
void collectItems(QQuickItem* item, QList<QQuickItem*>& into)
{
    into << item;
    for (QQuickItem* child : item->childItems())
        collectItems(child, into);
}

// Every item of the window, the dialogs in its overlay included.
QList<QQuickItem*> allItems(QQuickView& view)
{
    QList<QQuickItem*> items;
    collectItems(view.contentItem(), items);
    return items;
}

// Returns the first match in list order. With within given, a match must have within as a strict
// ancestor, so within itself never matches. Returns null when nothing qualifies.
QQuickItem* findNamed(const QList<QQuickItem*>& items, const QString& objectName, QQuickItem* within = nullptr)
{
    for (QQuickItem* item : items) {
        if (item->objectName() != objectName)
            continue;
        if (!within)
            return item;
        for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
            if (up == within)
                return item;
        }
    }
    return nullptr;
}

// The exact name comparison catches QML types whose meta object carries that class name.
// inherits() also accepts subclasses.
bool isA(const QQuickItem* item, const char* className)
{
    return qstrcmp(item->metaObject()->className(), className) == 0 || item->inherits(className);
}

// A missing assetName property reads as an empty string, which falls back to the source URL text.
QString pictureName(const QQuickItem* item)
{
    const QString name = item->property("assetName").toString();
    return name.isEmpty() ? item->property("source").toString() : name;
}

// Images that were given a source but did not load it.
QStringList brokenImages(const QList<QQuickItem*>& items)
{
    QStringList broken;
    for (QQuickItem* item : items) {
        if (!isA(item, "QQuickImage") || item->property("source").toUrl().isEmpty())
            continue;
        // In QtQuick, Image.Ready is 1. An image still loading therefore counts as broken, which
        // is why callers retry until a timeout.
        const int ready = 1;
        if (item->property("status").toInt() != ready)
            broken << item->property("source").toString();
    }
    return broken;
}

QList<QQuickItem*> animations(const QList<QQuickItem*>& items)
{
    QList<QQuickItem*> found;
    for (QQuickItem* item : items) {
        if (qstrcmp(item->metaObject()->className(), "LottieAnimation") == 0)
            found << item;
    }
    return found;
}

QStringList brokenAnimations(const QList<QQuickItem*>& items)
{
    QStringList broken;
    // Any status other than 2, loading included, counts as broken until it changes.
    const int ready = 2;
    for (QQuickItem* item : animations(items)) {
        if (item->property("status").toInt() != ready)
            broken << item->property("source").toString();
    }
    return broken;
}

// How many pixels of the item's area in the screenshot differ clearly from its tile.
int drawnPixels(const QImage& shot, const QQuickItem* item, const QColor& tile)
{
    // Maps the item's local rectangle to scene coordinates and rounds outward to whole pixels. It
    // is then clipped to the screenshot so that pixels outside the image are never read.
    const QRect area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect()
                           .intersected(shot.rect());
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            // Sums the channel differences. For a tile of (240,240,240) and a pixel of
            // (200,220,240), this gives 40+20+0=60, which is not above 60 and so is not counted.
            const int distance = qAbs(pixel.red() - tile.red()) + qAbs(pixel.green() - tile.green())
                                 + qAbs(pixel.blue() - tile.blue());
            if (distance > 60)
                ++drawn;
        }
    }
    return drawn;
}

// Pictures that draw nothing on either of their tiles: a file that loads but is empty or invisible.
QStringList blankPictures(const QImage& shot, const QList<QQuickItem*>& items)
{
    // Keyed by picture name, so the two tiles of one picture add up. A picture is listed only if
    // both tiles together have fewer than 20 drawn pixels.
    QHash<QString, int> drawn;
    for (QQuickItem* item : items) {
        if (item->objectName() != QLatin1String("galleryIcon"))
            continue;
        drawn[pictureName(item)] += drawnPixels(shot, item, item->property("tileColor").value<QColor>());
    }
    QStringList blank;
    for (auto it = drawn.cbegin(); it != drawn.cend(); ++it) {
        if (it.value() < 20)
            blank << it.key();
    }
    return blank;
}

QStringList blankAnimations(const QImage& shot, const QList<QQuickItem*>& items)
{
    QStringList blank;
    for (QQuickItem* item : items) {
        // Unlike pictures, each animation item is judged on its own against 50 pixels.
        if (item->objectName() == QLatin1String("galleryAnimation")
            && drawnPixels(shot, item, item->property("tileColor").value<QColor>()) < 50)
            blank << pictureName(item);
    }
    return blank;
}

qreal centreX(const QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).x();
}

QString screenshotPath(const QString& fileName)
{
    // Falls back to the working directory when the variable is unset or empty. mkpath creates the
    // folder if it is missing; if it fails, only the later save fails.
    QString buildDir = qEnvironmentVariable("WIMSY_BUILD_DIR");
    if (buildDir.isEmpty())
        buildDir = QDir::currentPath();
    QDir dir(buildDir + QStringLiteral("/screenshots/look"));
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(fileName);
}

} // namespace

// Loads the gallery of every picture, animation and shared control, in a left-to-right and a
// right-to-left language, and saves what it shows for a designer's eye.
class AssetGalleryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Emptied first so that only this scope is registered. cleanupTestCase empties the
        // registry again.
        ServiceRegistry::instance().reset();
        m_scope = std::make_shared<LocalizationScope>(QStringList{QStringLiteral("en")});
        ServiceRegistry::instance().registerSingletonSafe(m_scope);
    }
    void cleanupTestCase() { ServiceRegistry::instance().reset(); }

    void galleryShowsEveryAssetIntact_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("screenshot");

        // Each row gives the language code, whether layout should be mirrored, and the screenshot
        // file name.
        QTest::newRow("left to right") << "en" << false << "gallery-ltr.png";
        QTest::newRow("right to left") << "ar" << true << "gallery-rtl.png";
    }
    void galleryShowsEveryAssetIntact()
    {
        QFETCH(QString, language);
        QFETCH(bool, rightToLeft);
        QFETCH(QString, screenshot);
        // Set before the view loads, so the gallery is built in this language.
        QVERIFY(m_scope->setLanguage(language));

        // Name-sorted file names from the resource folders. They go to the gallery as its icons
        // and animations properties.
        const QStringList pictures = QDir(QStringLiteral(":/qt/qml/Wimsy/assets/images")).entryList(QDir::Files, QDir::Name);
        const QStringList animationFiles = QDir(QStringLiteral(":/qt/qml/Wimsy/assets/anim")).entryList(QDir::Files, QDir::Name);
        QVERIFY(!pictures.isEmpty());
        QVERIFY(!animationFiles.isEmpty());

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        // Set before setSource, so the root object has them when it is created.
        view.setInitialProperties({{QStringLiteral("icons"), pictures}, {QStringLiteral("animations"), animationFiles}});
        view.setSource(QUrl::fromLocalFile(QStringLiteral(WIMSY_LOOK_GALLERY)));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(QDebug::toString(view.errors())));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QList<QQuickItem*> items = allItems(view);
        int galleryIcons = 0;
        for (QQuickItem* item : items)
            galleryIcons += item->objectName() == QLatin1String("galleryIcon") ? 1 : 0;
        // The gallery shows every picture on two tiles. With 10 files, for example, there must be
        // exactly 20 galleryIcon items.
        QCOMPARE(galleryIcons, 2 * pictures.size());

        // Every picture and animation loads.
        QTRY_VERIFY2_WITH_TIMEOUT(brokenImages(allItems(view)).isEmpty(),
                                  qPrintable(brokenImages(allItems(view)).join(u' ')), 15000);
        QTRY_VERIFY2_WITH_TIMEOUT(brokenAnimations(allItems(view)).isEmpty(),
                                  qPrintable(brokenAnimations(allItems(view)).join(u' ')), 15000);
        // At least one LottieAnimation per file; extra items in the gallery are allowed.
        QVERIFY(animations(allItems(view)).size() >= animationFiles.size());

        // ... and draws something: animations render their frames off the UI thread.
        QImage shot;
        items = allItems(view);
        // The comma expression takes a fresh grab on every retry, so shot ends up holding the
        // first grab in which every animation had drawn. That same image is saved and then checked
        // for blank pictures.
        QTRY_VERIFY_WITH_TIMEOUT((shot = view.grabWindow(), blankAnimations(shot, items).isEmpty()), 15000);
        QVERIFY(shot.save(screenshotPath(screenshot)));
        QVERIFY2(blankPictures(shot, items).isEmpty(), qPrintable(blankPictures(shot, items).join(u' ')));

        // Controls lay out from the start of the line, which is the right edge in Arabic.
        auto startsFirst = [rightToLeft](const QQuickItem* first, const QQuickItem* second) {
            // Compares horizontal centres in scene coordinates. In right-to-left, the item that
            // starts the line has the larger x.
            return rightToLeft ? centreX(first) > centreX(second) : centreX(first) < centreX(second);
        };
        QQuickItem* tile = findNamed(items, QStringLiteral("sampleTile"));
        QVERIFY(tile);
        QQuickItem* tileTitle = findNamed(items, QStringLiteral("tileTitle"), tile);
        QQuickItem* tileArrow = findNamed(items, QStringLiteral("tileArrow"), tile);
        QVERIFY(tileTitle && tileArrow);
        QVERIFY(startsFirst(tileTitle, tileArrow));
        // The arrow's mirror flag must match the language direction in both rows.
        QCOMPARE(tileArrow->property("mirror").toBool(), rightToLeft);

        QQuickItem* password = findNamed(items, QStringLiteral("samplePasswordField"));
        QVERIFY(password);
        QQuickItem* fieldIcon = findNamed(items, QStringLiteral("richTextFieldIcon"), password);
        QQuickItem* eye = findNamed(items, QStringLiteral("richTextFieldEye"), password);
        QVERIFY(fieldIcon && eye);
        QVERIFY(startsFirst(fieldIcon, eye));

        QQuickItem* frameTitle = findNamed(items, QStringLiteral("dialogFrameTitle"));
        QQuickItem* frameClose = findNamed(items, QStringLiteral("dialogFrameClose"));
        QVERIFY(frameTitle && frameClose);
        QVERIFY(startsFirst(frameTitle, frameClose));

        QQuickItem* toggle = findNamed(items, QStringLiteral("sampleSwitch"));
        QVERIFY(toggle);
        QQuickItem* knob = findNamed(items, QStringLiteral("switchKnob"), toggle);
        QVERIFY(knob);
        // A switch that is on has its knob at the end of the line.
        QVERIFY(startsFirst(toggle, knob));
    }

    // The password field's eye asks for the other state and shows the text once it is granted.
    void passwordEyeAsksToShowTheText()
    {
        // The gallery test may have left the scope in Arabic.
        QVERIFY(m_scope->setLanguage(QStringLiteral("en")));
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The QML is percent-encoded into a data URL. The handler records each requested value and
        // applies it, which grants the request.
        view.setSource(QUrl(QStringLiteral("data:text/plain,") + QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral(
            "import QtQuick\nimport Wimsy\nItem { width: 400; height: 120\n"
            "property var asked: []\n"
            "RichTextField { objectName: 'field'; width: 360; password: true; text: 'secret'\n"
            "  onObscuredToggled: value => { asked.push(value); obscured = value } } }")))));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(QDebug::toString(view.errors())));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QList<QQuickItem*> items = allItems(view);
        QQuickItem* input = findNamed(items, QStringLiteral("richTextFieldInput"));
        QQuickItem* eye = findNamed(items, QStringLiteral("richTextFieldEye"));
        QVERIFY(input && eye);
        QCOMPARE(input->property("echoMode").toInt(), 2); // TextInput.Password
        // 'secret' has six characters, so the field shows six U+2022 bullets while obscured.
        QCOMPARE(input->property("displayText").toString(), QString(6, QChar(0x2022)));

        const QPointF centre = eye->mapToScene(QPointF(eye->width() / 2, eye->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
        // The first click asks for obscured false. Once the handler grants it, the plain text
        // shows.
        QCOMPARE(view.rootObject()->property("asked").toList(), QVariantList{false});
        QCOMPARE(input->property("displayText").toString(), QStringLiteral("secret"));

        QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
        // The second click asks for true again, and the input returns to password echo.
        QCOMPARE(view.rootObject()->property("asked").toList(), (QVariantList{false, true}));
        QCOMPARE(input->property("echoMode").toInt(), 2);
    }

private:
    // Created in initTestCase and shared with the registry, so both hold the same scope.
    std::shared_ptr<LocalizationScope> m_scope;
};

// QTEST_MAIN supplies main() and the application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(AssetGalleryTest)
#include "AssetGalleryTest.moc"
