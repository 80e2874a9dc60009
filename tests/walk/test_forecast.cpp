// Where the walker is heading, read from a stored challenge as the window reads it: the pace of
// the days before today, the next point's and the goal's arrival, and what a chosen day takes.
// The shipped profile walks 70 cm a step, so 10,000 steps are 7 km; today is 2026/12/16.
#include <QTest>

#include "store/recordstore.h"
#include "support/fixtures.h"
#include "walk/forecast.h"

namespace {
const QDate kToday(2026, 12, 16);

using Days = QList<QPair<int, int>>;  // (days from today, steps)

struct Read {
    progress::Progress progress;
    forecast::Forecast forecast;
};

Read readStore(const Days& days) {
    TestFolder folder;
    RecordStore store(folder.path());
    for (const auto& [offset, steps] : days) {
        store.insertWalkRecord(walkDay(kToday.addDays(offset), steps));
    }
    const progress::Progress p =
        progress::updateProgress({store.challengeTotals(1), 70, store.routePoints(), false});
    return {p, forecast::forecastOf(p, store.paceRecords(1, kToday, forecast::kPaceDays), kToday)};
}

QString dateIn(int days) { return kToday.addDays(days).toString(QStringLiteral("yyyy/MM/dd")); }
}  // namespace

class TestForecast : public QObject {
    Q_OBJECT
  private slots:
    void arrivalsFromTheStoredDays_data() {
        QTest::addColumn<Days>("days");
        QTest::addColumn<QString>("pace");
        QTest::addColumn<QString>("nextPoint");
        QTest::addColumn<QString>("nextArrival");
        QTest::addColumn<QString>("goalArrival");
        QTest::newRow("no records")  // at the start point itself, nothing to go by for the goal
            << Days{} << forecast::kNoForecast << "東京IC"
            << "到着済み" << forecast::kNoForecast;
        // 14 km over the 10 days since the first record: 5.7 km to 横浜町田IC take ⌈4.07⌉
        // days, today the first; 522 km take ⌈372.86⌉.
        QTest::newRow("fewer than 28 days")
            << Days{{-10, 10000}, {-5, 10000}} << "1.4 km/日（直近10日）"
            << "横浜町田IC" << dateIn(4) << dateIn(372);
        // Only the 28 days before today count: 7 + 14 km, so 0.75 km a day. 147 km walked, today
        // included, leave 0.8 km to 清水IC: two days from tomorrow; 389 km take ⌈518.67⌉.
        QTest::newRow("older days and today left out of the pace")
            << Days{{-40, 100000}, {-29, 50000}, {-28, 10000}, {-1, 20000}, {0, 30000}}
            << "0.75 km/日（直近28日）"
            << "清水IC" << dateIn(2) << dateIn(519);
        // 19,000 steps are 13.3 km exactly: 横浜青葉IC is next with nothing to go.
        QTest::newRow("exactly at a point") << Days{{-3, 19000}} << "4.4333 km/日（直近3日）"
                                            << "横浜青葉IC"
                                            << "到着済み" << dateIn(117);
        QTest::newRow("beyond the goal") << Days{{-2, 800000}} << "280 km/日（直近2日）"
                                         << "西宮IC"
                                         << "到着済み"
                                         << "到着済み";
        // 7 km yesterday: 0.6 km to 東名川崎IC is one day's walk, today.
        QTest::newRow("today without a record") << Days{{-1, 10000}} << "7 km/日（直近1日）"
                                                << "東名川崎IC" << dateIn(0) << dateIn(75);
        // One step today: the walking left starts tomorrow.
        QTest::newRow("today with a record") << Days{{-1, 10000}, {0, 1}} << "7 km/日（直近1日）"
                                             << "東名川崎IC" << dateIn(1) << dateIn(76);
        QTest::newRow("a long stretch without records")
            << Days{{-100, 500000}} << "0 km/日（直近28日）"
            << "" << forecast::kNoForecast << forecast::kNoForecast;
        QTest::newRow("the only record today")
            << Days{{0, 10000}} << forecast::kNoForecast << "東名川崎IC" << forecast::kNoForecast
            << forecast::kNoForecast;
    }
    void arrivalsFromTheStoredDays() {
        QFETCH(Days, days);
        QFETCH(QString, pace);
        QFETCH(QString, nextPoint);
        QFETCH(QString, nextArrival);
        QFETCH(QString, goalArrival);
        const Read read = readStore(days);
        QCOMPARE(forecast::paceText(read.forecast.pace), pace);
        if (!nextPoint.isEmpty()) QCOMPARE(read.progress.nextPoint, nextPoint);
        if (!nextArrival.isEmpty())
            QCOMPARE(forecast::arrivalText(read.forecast.nextPoint), nextArrival);
        QCOMPARE(forecast::arrivalText(read.forecast.goal), goalArrival);
    }

    // Days of an earlier challenge count neither for the pace nor as its first day.
    void onlyTheCurrentChallengeSetsThePace() {
        TestFolder folder;
        RecordStore store(folder.path());
        WalkRecordWrite old = walkDay(kToday.addDays(-20), 100000);
        old.chaCount = 0;
        store.insertWalkRecord(old);
        store.insertWalkRecord(walkDay(kToday.addDays(-2), 10000));
        const PaceRecords r = store.paceRecords(1, kToday, forecast::kPaceDays);
        QCOMPARE(r.firstDay, std::optional(kToday.addDays(-2)));
        QCOMPARE(r.windowKm, Decimal4::fromInteger(7));
        QVERIFY(!r.todayRecorded);
    }

    void theRuleAtItsEdges_data() {
        QTest::addColumn<qint64>("remaining");  // ten-thousandths of a km
        QTest::addColumn<qint64>("windowKm");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("arrival");
        QTest::newRow("a day's pace exactly") << qint64{70000} << qint64{70000} << 1 << dateIn(0);
        QTest::newRow("a step more") << qint64{70001} << qint64{70000} << 1 << dateIn(1);
        QTest::newRow("beyond any date")
            << qint64{5360000} << qint64{1} << 28 << "9999/12/31 より後";
        QTest::newRow("the largest count")
            << std::numeric_limits<qint64>::max() << qint64{3} << 28 << "9999/12/31 より後";
    }
    void theRuleAtItsEdges() {
        QFETCH(qint64, remaining);
        QFETCH(qint64, windowKm);
        QFETCH(int, days);
        QFETCH(QString, arrival);
        const forecast::Pace pace{Decimal4::fromCount(windowKm), days};
        QCOMPARE(forecast::arrivalText(
                     forecast::arrivalOf(Decimal4::fromCount(remaining), pace, kToday)),
                 arrival);
    }

    void whatAChosenDayTakes_data() {
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<int>("stride");
        QTest::addColumn<int>("daysToChosen");
        QTest::addColumn<QString>("text");
        // 5.7 km are 570,000 cm: 8,142.9 steps of 70 cm over 10 days.
        QTest::newRow("ten days") << qint64{57000} << 70 << 9 << "1日 815 歩";
        QTest::newRow("one day, exact") << qint64{70000} << 70 << 0 << "1日 10,000 歩";
        QTest::newRow("the day before") << qint64{57000} << 70 << -1 << "計算できません";
        QTest::newRow("no stride") << qint64{57000} << 0 << 9 << "計算できません";
        QTest::newRow("at the goal") << qint64{0} << 70 << 9 << "ゴールに着いています";
    }
    void whatAChosenDayTakes() {
        QFETCH(qint64, remaining);
        QFETCH(int, stride);
        QFETCH(int, daysToChosen);
        QFETCH(QString, text);
        const Decimal4 rest = Decimal4::fromCount(remaining);
        QCOMPARE(forecast::stepsNeededText(forecast::stepsPerDayNeeded(
                                               rest, stride, kToday, kToday.addDays(daysToChosen)),
                                           rest),
                 text);
    }
};

QTEST_MAIN(TestForecast)
#include "test_forecast.moc"
