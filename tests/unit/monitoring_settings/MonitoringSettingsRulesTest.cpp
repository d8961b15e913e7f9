/*
 * Checks the settings screens' pure rule objects against data-driven QtTest rows: each `*_data`
 * slot fills named columns and the slot of the same name fetches them, builds the object and
 * compares. NoiseChartGeometry::of is given a size, threshold and level history, and the test
 * checks its rows, columns, shown values and dots. VolumeSliderGeometry is checked for how it maps
 * thresholds and drag positions to handle positions, sent thresholds and level names.
 * MonitorSettingsMenuSettings::from is given optional capabilities and a version predicate and
 * must produce the tile list. TorchDragThrottle is replayed through a timed script of changes and
 * releases.
 */
#include "core/VersionChecker.h"
#include "features/monitoring/settings/MonitorSettingsMenuSettings.h"
#include "features/monitoring/settings/NoiseChartGeometry.h"
#include "features/monitoring/settings/TorchDragThrottle.h"
#include "features/monitoring/settings/VolumeSliderGeometry.h"

#include <QtTest>

namespace {

// Both ends are included, so range(1, 20) holds 20 values and range(11, 20) the last 10; a `from`
// above `to` gives an empty list.
QList<int> range(int from, int to)
{
    QList<int> values;
    for (int value = from; value <= to; ++value)
        values.append(value);
    return values;
}

// Each column as the chart draws it, top dot first: "L" loud, "q" quiet, "." the placeholder of a
// silent moment; columns separated by "|". "7:LLq" is row 7, then two more dots.
QString drawn(const NoiseChartGeometry& chart)
{
    QStringList columns;
    // Columns are counted from the shown values, not from chart.columns, so the string has exactly
    // one entry per shown value.
    for (int column = 0; column < chart.values.size(); ++column) {
        QString text;
        int top = -1;
        for (const NoiseChartGeometry::Dot& dot : chart.dots) {
            if (dot.column != column)
                continue;
            // The row written is that of the first dot met for the column, so the string is only
            // right if the dots of a column come top first.
            if (top < 0)
                top = dot.row;
            text += dot.kind == NoiseChartGeometry::DotKind::loud ? QLatin1Char('L')
                : dot.kind == NoiseChartGeometry::DotKind::quiet  ? QLatin1Char('q')
                                                                  : QLatin1Char('.');
        }
        // A column without dots still takes its place as an empty entry, keeping the separators
        // aligned: {-7, 20} gives "|2:qqq".
        columns.append(top < 0 ? QString() : QString::number(top) + QLatin1Char(':') + text);
    }
    return columns.join(QLatin1Char('|'));
}

} // namespace

// The settings screens' rules without a screen: what the noise chart draws, how the sensitivity
// slider moves and what it sends, which tiles a unit gets, how often the light slider speaks.
class MonitoringSettingsRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chartGeometry_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QList<int>>("history");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("thresholdRow");
        QTest::addColumn<QList<int>>("shown");
        // 172 high: (172 − 52) ÷ 12 = 10 rows; 120 wide: 10 columns.
        QTest::newRow("20 values on 10 columns: the last 10")
            << 120.0 << 172.0 << 60 << range(1, 20) << 10 << 10 << 6 << range(11, 20);
        QTest::newRow("fewer values than columns")
            << 120.0 << 172.0 << 60 << QList<int> { 5, 6 } << 10 << 10 << 6 << QList<int> { 5, 6 };
        QTest::newRow("the screen's 144 points: 7 rows")
            << 600.0 << 144.0 << 50 << QList<int> { 1 } << 7 << 50 << 3 << QList<int> { 1 };
        QTest::newRow("63 high: no row, nothing")
            << 120.0 << 63.0 << 60 << range(1, 20) << 0 << 10 << 0 << QList<int> {};
        QTest::newRow("64 high: one row")
            << 120.0 << 64.0 << 60 << QList<int> { 100 } << 1 << 10 << 0 << QList<int> { 100 };
        QTest::newRow("no column, nothing") << 11.0 << 172.0 << 60 << range(1, 20) << 10 << 0 << 0 << QList<int> {};
        QTest::newRow("no values, nothing") << 120.0 << 172.0 << 60 << QList<int> {} << 10 << 10 << 0 << QList<int> {};
        QTest::newRow("negative height, nothing")
            << 120.0 << -10.0 << 60 << range(1, 3) << 0 << 10 << 0 << QList<int> {};
    }
    void chartGeometry()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, threshold);
        QFETCH(QList<int>, history);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, thresholdRow);
        QFETCH(QList<int>, shown);
        const NoiseChartGeometry chart = NoiseChartGeometry::of(width, height, threshold, history);
        QCOMPARE(chart.rows, rows);
        QCOMPARE(chart.columns, columns);
        QCOMPARE(chart.values, shown);
        // Only the dots are checked when nothing is shown, so the thresholdRow column of those
        // rows is never compared.
        if (shown.isEmpty()) {
            QVERIFY(chart.dots.isEmpty());
            return;
        }
        QCOMPARE(chart.thresholdRow, thresholdRow);
        // The chart spans 0 to 100 over its rows: 10 rows give steps of 10 and 7 rows give steps
        // of about 14.29.
        QCOMPARE(chart.step, 100.0 / rows);
    }

    void chartDots_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QList<int>>("history");
        QTest::addColumn<QString>("columns");
        // 10 rows, step 10. Threshold 60 → threshold row 6: rows 7 and above are red.
        QTest::newRow("threshold 60: red from row 7")
            << 60 << QList<int> { 100, 79, 70, 69 } << "10:LLLLqqqqqqq|7:Lqqqqqqq|7:Lqqqqqqq|6:qqqqqqq";
        // Below one step only row 0 exists, and it is drawn as the placeholder instead of a quiet
        // dot.
        QTest::newRow("silence is one transparent dot") << 60 << QList<int> { 0, 9 } << "0:.|0:.";
        QTest::newRow("a level just above one step") << 60 << QList<int> { 10, 19 } << "1:qq|1:qq";
        QTest::newRow("a negative level draws nothing") << 60 << QList<int> { -7, 20 } << "|2:qqq";
        // Row 0 stays quiet even at threshold 0: 30 gives rows 3, 2, 1 loud and row 0 quiet.
        QTest::newRow("threshold 0: everything above the baseline is red") << 0 << QList<int> { 30 } << "3:LLLq";
        QTest::newRow("threshold 100: nothing red") << 100 << QList<int> { 100 } << "10:qqqqqqqqqqq";
    }
    void chartDots()
    {
        QFETCH(int, threshold);
        QFETCH(QList<int>, history);
        QFETCH(QString, columns);
        // The size is fixed at 120 by 172 so every row works on 10 rows of step 10.
        QCOMPARE(drawn(NoiseChartGeometry::of(120, 172, threshold, history)), columns);
    }

    void sliderPosition_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<double>("position");
        QTest::newRow("60") << 60 << 0.6;
        QTest::newRow("0") << 0 << 0.0;
        QTest::newRow("100") << 100 << 1.0;
        // Positions are threshold ÷ 100 held to 0…1: 60 gives 0.6, and out-of-range thresholds
        // give the nearest end.
        QTest::newRow("below 0: the low end") << -15 << 0.0;
        QTest::newRow("above 100: the high end") << 250 << 1.0;
    }
    void sliderPosition()
    {
        QFETCH(int, threshold);
        QFETCH(double, position);
        QCOMPARE(VolumeSliderGeometry::positionOf(threshold), position);
    }

    void sliderDrag_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("previous");
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("level");
        // A slider 468 wide has a 400-point track.
        QTest::newRow("45 % of the track sends 45") << 468.0 << 180.0 << 0.6 << 0.45 << 45 << "medium";
        QTest::newRow("0.33 is already medium") << 468.0 << 132.0 << 0.6 << 0.33 << 33 << "medium";
        // 131 ÷ 400 = 0.3275 sends 32, so the fraction of a percent is dropped rather than rounded
        // up.
        QTest::newRow("just below 0.33 is low") << 468.0 << 131.0 << 0.6 << 0.3275 << 32 << "low";
        QTest::newRow("0.66 is high") << 468.0 << 264.0 << 0.1 << 0.66 << 66 << "high";
        // In doubles 0.29 × 100 is just below 29, yet 29 must be sent: the drop of the fraction
        // must not fall one short here.
        QTest::newRow("29 % sends 29, not 28") << 468.0 << 116.0 << 0.6 << 0.29 << 29 << "low";
        QTest::newRow("past the end: clamped to 1") << 468.0 << 900.0 << 0.6 << 1.0 << 100 << "high";
        QTest::newRow("before the start: clamped to 0") << 468.0 << -40.0 << 0.6 << 0.0 << 0 << "low";
        // Width 68 gives a track of 0 and width 20 gives −48; in both cases the previous position
        // is kept and its threshold and level follow from it.
        QTest::newRow("no track: the handle stays") << 68.0 << 30.0 << 0.6 << 0.6 << 60 << "medium";
        QTest::newRow("a negative track: the handle stays") << 20.0 << 30.0 << 0.2 << 0.2 << 20 << "low";
    }
    void sliderDrag()
    {
        QFETCH(double, width);
        QFETCH(double, x);
        QFETCH(double, previous);
        QFETCH(double, position);
        QFETCH(int, sent);
        QFETCH(QString, level);
        const double moved = VolumeSliderGeometry::dragTo(x, VolumeSliderGeometry::track(width), previous);
        QCOMPARE(moved, position);
        QCOMPARE(VolumeSliderGeometry::thresholdOf(moved), sent);
        QCOMPARE(VolumeSliderGeometry::levelName(VolumeSliderGeometry::levelOf(moved)), level);
    }

    void tiles_data()
    {
        QTest::addColumn<bool>("capabilitiesKnown");
        QTest::addColumn<bool>("motion");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QString>("coreVersion");
        QTest::addColumn<QStringList>("tiles");
        const QStringList three { "noiseSensitivity", "videoQuality", "lightIntensity" };
        // The expected order is fixed: noise, motion, video, light, saving, analysis. Saving
        // appears in the "1.1.0" and "1.2.0" rows but not in the "1.0.9" and "1.1" rows.
        QTest::newRow("below 1.1.0, no motion, no analysis: three tiles") << true << false << false << "1.0.9" << three;
        // Without known capabilities, three tiles are expected even though this row marks motion
        // and audio as supported.
        QTest::newRow("capabilities unknown: three tiles") << false << true << true << "1.0.0" << three;
        QTest::newRow("everything") << true << true << true << "1.2.0"
                                    << QStringList { "noiseSensitivity", "motionDetection", "videoQuality",
                                           "lightIntensity", "saving", "audioAnalysis" };
        QTest::newRow("motion only") << true << true << false << "1.1"
                                     << QStringList { "noiseSensitivity", "motionDetection", "videoQuality",
                                            "lightIntensity" };
        QTest::newRow("1.1.0 saves") << true << false << false << "1.1.0"
                                     << QStringList { "noiseSensitivity", "videoQuality", "lightIntensity", "saving" };
        QTest::newRow("analysis only") << true << false << true << "0.9"
                                       << QStringList { "noiseSensitivity", "videoQuality", "lightIntensity",
                                              "audioAnalysis" };
    }
    void tiles()
    {
        QFETCH(bool, capabilitiesKnown);
        QFETCH(bool, motion);
        QFETCH(bool, audio);
        QFETCH(QString, coreVersion);
        QFETCH(QStringList, tiles);
        // When capabilities are unknown the optional stays empty, so that row's motion and audio
        // columns are never used.
        std::optional<Capabilities> capabilities;
        if (capabilitiesKnown) {
            capabilities = Capabilities {};
            capabilities->isMotionDetectionSupported = motion;
            capabilities->isAudioAnalysisSupported = audio;
        }
        // The tile list is built from the result of isAtLeastVersion for the row's core version.
        const auto menu = MonitorSettingsMenuSettings::from(capabilities, isAtLeastVersion(coreVersion));
        QStringList names;
        for (const auto tile : menu.tiles())
            names.append(MonitorSettingsMenuSettings::tileName(tile));
        QCOMPARE(names, tiles);
    }

    // A drag as (milliseconds, value) steps, "r" marking the release; what goes to the unit, as
    // "time:value", when the waiting value is sent at its due time.
    void torchPace_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("sent");
        QTest::newRow("the first change goes at once") << "0:10"
                                                       << "0:10";
        // Replaying this row: 10 goes at 0, and 11 to 13 wait with a due time of 100. The step at
        // 130 first sends 13 at 100, then 14 waits with a due time of 200. 15 replaces it and is
        // sent when the script runs out.
        QTest::newRow("quick changes: one per 100 ms, the newest waiting one") << "0:10 20:11 40:12 60:13 130:14 150:15"
                                                                               << "0:10 100:13 200:15";
        QTest::newRow("slow changes all go") << "0:10 150:20 300:30"
                                             << "0:10 150:20 300:30";
        // The release at 30 sends 12 at once; the waiting 11 is never sent.
        QTest::newRow("release sends the final value") << "0:10 20:11 r30:12"
                                                       << "0:10 30:12";
        QTest::newRow("release of a value sent already sends nothing") << "0:10 r40:10"
                                                                       << "0:10";
        // 120 is at least 100 ms after the last send, so 100 goes at once, and the release of that
        // same value sends nothing.
        QTest::newRow("far right sends 100") << "0:90 120:100 r130:100"
                                             << "0:90 120:100";
    }
    void torchPace()
    {
        QFETCH(QString, steps);
        QFETCH(QString, sent);
        TorchDragThrottle throttle;
        QStringList went;
        // An empty optional means nothing was sent, so it leaves no entry.
        auto record = [&went](qint64 at, std::optional<int> value) {
            if (value)
                went.append(QStringLiteral("%1:%2").arg(at).arg(*value));
        };
        // Each step is taken by value so the release mark can be stripped from the copy.
        for (QString step : steps.split(QLatin1Char(' '))) {
            const bool release = step.startsWith(QLatin1Char('r'));
            if (release)
                step.remove(0, 1);
            const qint64 at = step.section(QLatin1Char(':'), 0, 0).toLongLong();
            const int value = step.section(QLatin1Char(':'), 1, 1).toInt();
            // The waiting value goes when its time comes, before anything later happens.
            if (const auto due = throttle.dueAt(); due && *due <= at)
                record(*due, throttle.due(*due));
            // change and release both answer with what, if anything, goes out at this moment.
            record(at, release ? throttle.release(value, at) : throttle.change(value, at));
        }
        // A value still waiting when the script ends is sent at its due time, as the unit would
        // get it.
        if (const auto due = throttle.dueAt())
            record(*due, throttle.due(*due));
        QCOMPARE(went.join(QLatin1Char(' ')), sent);
    }
};

QTEST_GUILESS_MAIN(MonitoringSettingsRulesTest)
#include "MonitoringSettingsRulesTest.moc"
