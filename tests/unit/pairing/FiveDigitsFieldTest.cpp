/*
 * Drives the FiveDigitsField QML control in a real window with typed keys, clicks, Backspace and
 * Ctrl+V, then checks the five box texts, the list of codes the field handed over, and which box
 * holds focus. Each data row is a short script that handlesWhatTheUserDoes plays step by step
 * against a fresh inline scene, after waiting for the first box to take focus. The static helpers
 * read the boxes by their objectNames, codeBox0 to codeBox4. initTestCase picks the software
 * renderer and registers the localization scope before any view is made.
 */
#include "StationWindow.h"

#include "core/ServiceRegistry.h"
#include "l10n/LocalizationScope.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

// The five-box code input as the user meets it: the first box focused, digits only, the focus
// moving on, Backspace, replacing a digit, pasting a code; and what it hands over.
class FiveDigitsFieldTest : public QObject {
    Q_OBJECT
private:
    // Looks up box index (0 to 4) by its objectName under the scene's root. A missing box aborts
    // the whole run with qFatal, so later property reads never touch a null item.
    static QQuickItem* box(QQuickView& view, int index)
    {
        QQuickItem* found = StationWindow::findIn(view.rootObject(), QStringLiteral("codeBox%1").arg(index));
        if (!found)
            qFatal("box %d is missing", index);
        return found;
    }
    // Collects the five box texts from left to right, in the same order as the expectedBoxes
    // column.
    static QStringList boxes(QQuickView& view)
    {
        QStringList texts;
        for (int i = 0; i < 5; ++i)
            texts.append(box(view, i)->property("text").toString());
        return texts;
    }
    // Returns the index of the box with active focus, or -1 when no box has it. The rows expect -1
    // after the fifth digit is typed or a whole code is pasted.
    static int focusedBox(QQuickView& view)
    {
        for (int i = 0; i < 5; ++i) {
            if (box(view, i)->hasActiveFocus())
                return i;
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Selects Qt Quick's software renderer. It is set here, before any QQuickView exists, so
        // every view in the run uses it.
        qputenv("QT_QUICK_BACKEND", "software");
        // The screens' catalogue, as start-up registers it (this also loads the station's QML module).
        ServiceRegistry::instance().registerSingletonSafe(std::make_shared<LocalizationScope>(QStringList { "en" }));
    }
    // Drops the registered localization scope after the last test function.
    void cleanupTestCase() { ServiceRegistry::instance().reset(); }

    // The script: a character is typed as a key, "<" is Backspace, "@" pastes the clipboard
    // (Ctrl+V) and "#n" clicks box n.
    void handlesWhatTheUserDoes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("expectedBoxes");
        QTest::addColumn<QStringList>("expectedCodes");
        QTest::addColumn<int>("expectedFocus");

        QTest::newRow("typing fills the boxes left to right")
            << "12345"
            << "" << QStringList { "1", "2", "3", "4", "5" } << QStringList { "12345" } << -1;
        QTest::newRow("a partial code hands nothing over")
            << "1234"
            << "" << QStringList { "1", "2", "3", "4", "" } << QStringList {} << 4;
        // Worked row: after 12345 no box has focus. Clicking box 2 and typing 7 replaces its 3,
        // the field hands over 12745 as a second code, and focus moves on to box 3.
        QTest::newRow("replacing the third digit hands the new code over")
            << "12345#27"
            << "" << QStringList { "1", "2", "7", "4", "5" } << QStringList { "12345", "12745" } << 3;
        QTest::newRow("typing the last digit again hands it over again")
            << "12345#48"
            << "" << QStringList { "1", "2", "3", "4", "8" } << QStringList { "12345", "12348" } << -1;
        QTest::newRow("letters are refused") << "1a2x"
                                             << "" << QStringList { "1", "2", "", "", "" } << QStringList {} << 2;
        QTest::newRow("a letter in a full box keeps its digit")
            << "12345#1b"
            << "" << QStringList { "1", "2", "3", "4", "5" } << QStringList { "12345" } << 1;
        // Typing 1 and 2 leaves focus on the empty box 2. Backspace there clears box 1 and moves
        // focus back to it, so only the 1 remains.
        QTest::newRow("backspace in an empty third box clears the second")
            << "12<"
            << "" << QStringList { "1", "", "", "", "" } << QStringList {} << 1;
        QTest::newRow("backspace in a box with a digit deletes that digit")
            << "123#1<"
            << "" << QStringList { "1", "", "3", "", "" } << QStringList {} << 1;
        QTest::newRow("backspace in the empty first box does nothing")
            << "<"
            << "" << QStringList { "", "", "", "", "" } << QStringList {} << 0;
        QTest::newRow("backspace in the first box deletes its digit only")
            << "12#0<"
            << "" << QStringList { "", "2", "", "", "" } << QStringList {} << 0;
        // Only the digits of the clipboard text count, so the text with a label and a space still
        // yields 12345.
        QTest::newRow("pasting a whole code fills every box once")
            << "@"
            << "Code: 12 345" << QStringList { "1", "2", "3", "4", "5" } << QStringList { "12345" } << -1;
        // The 9 in box 0 is overwritten because a pasted whole code fills all five boxes from the
        // first one, not from the focused box 3. Only 54321 is handed over, since 9 alone was
        // never a complete code.
        QTest::newRow("pasting a whole code into a later box")
            << "9#3@"
            << "54321" << QStringList { "5", "4", "3", "2", "1" } << QStringList { "54321" } << -1;
        // With focus on box 0, the two pasted digits fill boxes 0 and 1 and focus ends on box 2.
        // No code is handed over.
        QTest::newRow("pasting a few digits fills the boxes from the focused one")
            << "@"
            << "78" << QStringList { "7", "8", "", "", "" } << QStringList {} << 2;
        QTest::newRow("pasting letters changes nothing")
            << "1@"
            << "code" << QStringList { "1", "", "", "", "" } << QStringList {} << 1;
    }
    void handlesWhatTheUserDoes()
    {
        QFETCH(QString, script);
        QFETCH(QString, clipboard);
        QFETCH(QStringList, expectedBoxes);
        QFETCH(QStringList, expectedCodes);
        QFETCH(int, expectedFocus);

        QQuickView view;
        // Lets the inline scene's import Wimsy resolve against the QML modules compiled into
        // resources.
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The scene is passed as a percent-encoded data URL. Its root pushes every code from the
        // field's codeChanged into the codes array, in order, and that array is read back at the
        // end.
        view.setSource(QUrl(QStringLiteral("data:text/plain,")
            + QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral(
                "import QtQuick\nimport Wimsy\nItem { width: 400; height: 100\n"
                "property var codes: []\n"
                "FiveDigitsField { objectName: 'field'; x: 20; y: 20; onCodeChanged: code => codes.push(code) } }")))));
        // On failure, prints the QML errors so a broken scene is not reported as a plain mismatch.
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(QDebug::toString(view.errors())));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.requestActivate();
        // Box 0 must have focus before any step runs; QTRY waits for the window activation to
        // land.
        QTRY_COMPARE(focusedBox(view), 0);
        // Set for every row, and empty when the script has no @, so a paste step always sees this
        // row's text.
        QGuiApplication::clipboard()->setText(clipboard);

        // Plays the script one character at a time. A # also consumes the character after it as
        // the box index, which ++i skips.
        for (qsizetype i = 0; i < script.size(); ++i) {
            const QChar step = script.at(i);
            if (step == QLatin1Char('<')) {
                QTest::keyClick(&view, Qt::Key_Backspace);
            } else if (step == QLatin1Char('@')) {
                QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
            } else if (step == QLatin1Char('#')) {
                QQuickItem* target = box(view, script.at(++i).digitValue());
                // The click is sent to the window, so the box centre is mapped to scene
                // coordinates first.
                const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
                QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
                // Waits for the click to move focus, so the next key lands in the clicked box.
                QTRY_VERIFY(target->hasActiveFocus());
            } else {
                // Any other character, digit or letter, is sent as a key press of that Latin-1
                // character.
                QTest::keyClick(&view, step.toLatin1());
            }
        }

        QCOMPARE(boxes(view), expectedBoxes);
        // Compares every code handed over, in order, not only the last one, so an extra or
        // repeated emission fails.
        QCOMPARE(view.rootObject()->property("codes").toStringList(), expectedCodes);
        QCOMPARE(focusedBox(view), expectedFocus);
    }
};

QTEST_MAIN(FiveDigitsFieldTest)
#include "FiveDigitsFieldTest.moc"
