/*
 * Checks the pure functions behind the monitoring screen. GridLayout::compute turns a window size
 * and a subject count into columns, rows, a cell height and the number of cells in each row.
 * MonitoringLook maps battery and connectivity states to asset paths. Each row calls one function
 * once and compares its fields, so nothing is shared between rows.
 */
#include "features/monitoring/screen/GridLayout.h"
#include "features/monitoring/screen/MonitoringLook.h"

#include <QtTest>

// The monitoring screen's drawing rules: where the grid puts its cells and which icons the top row
// shows.
class MonitoringLookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // rowSizes lists the cells in each row from the top, and its sum equals count; the last row
    // may be shorter, as with 3 then 2 for five subjects. The cell height is not always the height
    // divided by the rows. 1100 over two rows gives 550, but 900 and 700 over two rows both give
    // 500, so two rows can be taller than the window. No subjects give zero for every field.
    void gridLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("cellHeight");
        QTest::addColumn<QList<int>>("rowSizes");
        // One row taller than a cell: the cells take the whole height.
        QTest::newRow("800x600, 2") << 800.0 << 600.0 << 2 << 2 << 1 << 600.0 << QList<int> { 2 };
        // Two rows fit, and more than three columns would: the columns are halved.
        QTest::newRow("1500x1100, 5") << 1500.0 << 1100.0 << 5 << 3 << 2 << 550.0 << QList<int> { 3, 2 };
        // Two rows do not fit: columns drop while the rows stay two, one empty cell left.
        QTest::newRow("1500x900, 5") << 1500.0 << 900.0 << 5 << 3 << 2 << 500.0 << QList<int> { 3, 2 };
        QTest::newRow("one subject fills the window") << 1024.0 << 750.0 << 1 << 1 << 1 << 750.0 << QList<int> { 1 };
        QTest::newRow("narrower than a cell: one column") << 300.0 << 750.0 << 2 << 1 << 2 << 500.0 << QList<int> { 1, 1 };
        QTest::newRow("reference window, 4") << 1024.0 << 700.0 << 4 << 2 << 2 << 500.0 << QList<int> { 2, 2 };
        QTest::newRow("wide and low, 3") << 1200.0 << 700.0 << 3 << 3 << 1 << 700.0 << QList<int> { 3 };
        QTest::newRow("no subjects: no cells") << 1024.0 << 750.0 << 0 << 0 << 0 << 0.0 << QList<int> {};
    }
    void gridLayout()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, count);
        const GridLayout layout = GridLayout::compute(width, height, count);
        QTEST(layout.columns, "columns");
        QTEST(layout.rows, "rows");
        QTEST(layout.cellHeight, "cellHeight");
        QTEST(layout.rowSizes, "rowSizes");
    }

    // Unplugged levels are checked at each band edge: 0–24 dead, 25–49 low, 50–74 50, 75–89 75 and
    // 90–100 full. Charging shows the charging icon at any level. The unknown state before the
    // first report shows the dead icon.
    void batteryIcon_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<BatteryState>("state");
        QTest::addColumn<QString>("icon");
        const QList<std::pair<int, QString>> levels { { 0, "dead" }, { 24, "dead" }, { 25, "low" }, { 49, "low" },
            { 50, "50" }, { 74, "50" }, { 75, "75" }, { 89, "75" }, { 90, "full" }, { 100, "full" } };
        // addRow names each row after its level, which gives every row the unique name it needs.
        for (const auto& [level, icon] : levels)
            QTest::addRow("%d", level) << level << BatteryState::unplugged
                                       << QStringLiteral("assets/images/ic_battery_%1.svg").arg(icon);
        QTest::newRow("charging at 10") << 10 << BatteryState::charging << QStringLiteral("assets/images/ic_battery_charging.svg");
        QTest::newRow("charging at 95") << 95 << BatteryState::charging << QStringLiteral("assets/images/ic_battery_charging.svg");
        QTest::newRow("before a report") << 0 << BatteryState::unknown << QStringLiteral("assets/images/ic_battery_dead.svg");
    }
    void batteryIcon()
    {
        QFETCH(int, level);
        QFETCH(BatteryState, state);
        QTEST(MonitoringLook::batteryIconFor(Battery { level, state }), "icon");
    }

    // wire is the text form of a connectivity state. lte maps to the 4g icon, and a value with no
    // icon of its own, satellite here, maps to unknown.
    void connectivityIcon_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("icon");
        const QList<std::pair<QString, QString>> rows { { "edge", "edge" }, { "3g", "3g" }, { "lte", "4g" }, { "5g", "5g" },
            { "wifi", "wifi" }, { "ethernet", "ethernet" }, { "vpn", "vpn" }, { "p2p", "p2p" }, { "unknown", "unknown" },
            { "satellite", "unknown" } };
        for (const auto& [wire, icon] : rows)
            QTest::newRow(qPrintable(wire)) << wire << QStringLiteral("assets/images/ic_connectivity_%1.svg").arg(icon);
    }
    void connectivityIcon()
    {
        QFETCH(QString, wire);
        // connectivityStateFromValue converts the text first, so each row tests the parse and the
        // icon choice together.
        QTEST(MonitoringLook::connectivityIconFor(connectivityStateFromValue(wire)), "icon");
    }
};

QTEST_GUILESS_MAIN(MonitoringLookTest)
#include "MonitoringLookTest.moc"
