// Where the walker stands on the map: placed by kilometres in a straight line between the two
// route points around the walked distance, at the start before it and at the goal past it; the
// shipped table of positions read against the route; the day each point was reached.
#include <QFile>
#include <QTest>

#include "core/apperror.h"
#include "core/conversions.h"
#include "walk/routemap.h"

using routemap::GeoPoint;

namespace {
// Kilometres are counted from the start, not from the previous point, and rise along the list; the
// last one, 536, is the goal.
const std::vector<RoutePoint> kRoute = {{"東京IC", conv::toDecimal4("0")},
                                        {"東名川崎IC", conv::toDecimal4("7.6")},
                                        {"横浜青葉IC", conv::toDecimal4("13.3")},
                                        {"西宮IC", conv::toDecimal4("536")}};
// Matched to kRoute by index, so both lists must keep the same length and order.
const std::vector<GeoPoint> kAt = {{35.6, 139.6}, {35.5, 139.5}, {35.4, 139.2}, {34.7, 135.3}};

const char* kTable =
    "stn_number,stn_name,lat,lon\n1,東京IC,35.6,139.6\n2,東名川崎IC,35.5,139.5\n"
    "3,横浜青葉IC,35.4,139.2\n4,西宮IC,34.7,135.3\n";
}  // namespace

class TestRouteMap : public QObject {
    Q_OBJECT
  private slots:
    // from and to are indexes into kRoute, equal when the walker stands on a point. passed counts
    // the points reached, the start included, so it is 1 with nothing walked.
    void placedByKilometresBetweenItsTwoPoints_data() {
        QTest::addColumn<QString>("km");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<int>("passed");
        QTest::newRow("nothing walked: the start") << "0" << 0 << 0 << 35.6 << 139.6 << 1;
        // 1.9 of 7.6 km is 0.25 of the way: 35.6 - 0.25 * 0.1 = 35.575, and the longitude
        // likewise.
        QTest::newRow("a quarter of the first stretch")
            << "1.9" << 0 << 1 << 35.575 << 139.575 << 1;
        QTest::newRow("on a point") << "7.6" << 1 << 1 << 35.5 << 139.5 << 2;
        // 0.0001 km into a stretch of 13.3 - 7.6 = 5.7 km is 1/57000 of it, and the stretch spans
        // 0.1 degrees of latitude and 0.3 of longitude.
        QTest::newRow("just past it")
            << "7.6001" << 1 << 2 << 35.5 - 0.1 / 57000 << 139.5 - 0.3 / 57000 << 2;
        // 13.3 + (536 - 13.3) / 2 = 274.65, so both coordinates are the mean of the two ends.
        QTest::newRow("half of the last stretch") << "274.65" << 2 << 3 << 35.05 << 137.25 << 3;
        QTest::newRow("at the goal") << "536" << 3 << 3 << 34.7 << 135.3 << 4;
        // Past the last point there is no next one to head for; the place stays at the goal
        // instead of running on along the line.
        QTest::newRow("past the goal") << "5360" << 3 << 3 << 34.7 << 135.3 << 4;
    }
    void placedByKilometresBetweenItsTwoPoints() {
        QFETCH(QString, km);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(int, passed);
        const routemap::Position p = routemap::positionAt(kRoute, kAt, conv::toDecimal4(km));
        QCOMPARE(p.from, from);
        QCOMPARE(p.to, to);
        QCOMPARE(p.passed, passed);
        // The tolerance is far below the step of about 0.0000018 degrees in the "just past it"
        // row, so that row still differs from standing on the point.
        QVERIFY2(
            std::abs(p.at.lat - lat) < 1e-9 && std::abs(p.at.lon - lon) < 1e-9,
            qPrintable(QStringLiteral("%1, %2").arg(p.at.lat, 0, 'f', 9).arg(p.at.lon, 0, 'f', 9)));
    }

    void theTableIsReadAgainstTheRoute_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("said");  // empty: read
        QTest::newRow("as shipped") << QString::fromUtf8(kTable) << "";
        // Sections 0 to 3 are the heading and three points, one fewer than the route has.
        QTest::newRow("a point missing")
            << QString::fromUtf8(kTable).section('\n', 0, 3) << "地点の数が経路と違います";
        QTest::newRow("another name")
            << QString::fromUtf8(kTable).replace("横浜青葉IC", "横浜IC") << "4 行目";
        // The name still fits the route here; only the number 9 in place of 2 breaks the sequence.
        QTest::newRow("out of order")
            << QString::fromUtf8(kTable).replace("2,東名川崎IC", "9,東名川崎IC") << "3 行目";
        QTest::newRow("a position off the region")
            << QString::fromUtf8(kTable).replace("34.7,135.3", "-34.7,135.3") << "範囲外";
        // NaN compares false with any limit, so a range check must be written to refuse it; it is
        // expected to give the same refusal as a position too far off.
        QTest::newRow("not a number")
            << QString::fromUtf8(kTable).replace("35.5,", "nan,") << "範囲外";
        // With the heading cut off, the first point's line stands where the heading is expected.
        QTest::newRow("no heading") << QString::fromUtf8(kTable).section('\n', 1) << "見出し";
    }
    void theTableIsReadAgainstTheRoute() {
        QFETCH(QString, table);
        QFETCH(QString, said);
        try {
            QCOMPARE(routemap::routePositions(table, kRoute), kAt);
            QVERIFY(said.isEmpty());
        } catch (const AppError& e) {
            // Every string contains the empty one, so without the isEmpty test an unexpected
            // refusal of the good table would pass.
            QVERIFY2(!said.isEmpty() && e.message().contains(said), qPrintable(e.message()));
        }
    }

    // The shipped table is the route's, point for point.
    void theShippedTableFitsTheShippedRoute() {
        // ZELTAMORA_DATA_DIR must be defined by the build as a string literal, since it is joined
        // to the file name at compile time.
        QFile route(QStringLiteral(ZELTAMORA_DATA_DIR "/route.csv"));
        QFile table(QStringLiteral(ZELTAMORA_DATA_DIR "/route-coords.csv"));
        QVERIFY(route.open(QIODevice::ReadOnly) && table.open(QIODevice::ReadOnly));
        std::vector<RoutePoint> points;
        const QStringList lines =
            QString::fromUtf8(route.readAll()).split('\n', Qt::SkipEmptyParts);
        // Starts at 1 to skip the heading. The second cell is the name and the fourth the
        // kilometres from the start.
        for (qsizetype i = 1; i < lines.size(); ++i)
            points.push_back(
                {lines[i].section(',', 1, 1), conv::toDecimal4(lines[i].section(',', 3, 3))});
        // Checked before the table is read, so a route file cut short cannot pass by matching an
        // equally short table.
        QCOMPARE(points.size(), std::size_t(69));
        const auto at = routemap::routePositions(QString::fromUtf8(table.readAll()), points);
        QCOMPARE(at.size(), points.size());
        // At the goal, the goal's own position.
        QCOMPARE(routemap::positionAt(points, at, conv::toDecimal4("536")).at, at.back());
    }

    // The first day whose running total reached each point; a point not reached has none.
    void eachPointOnTheDayItWasReached() {
        // The running totals are 5, 7.6, 7.6 and 13.6 km. The start, at 0 km, gets the first day
        // added.
        routemap::ReachDates dates(kRoute);
        dates.addDay({2009, 7, 1}, conv::toDecimal4("5"));
        dates.addDay({2009, 7, 2}, conv::toDecimal4("2.6"));  // 7.6: on 東名川崎IC itself
        // The total stays at 7.6, and 東名川崎IC must keep 2 July, the day that first reached it.
        dates.addDay({2009, 7, 4}, conv::toDecimal4("0"));
        dates.addDay({2009, 7, 5}, conv::toDecimal4("6"));
        const std::vector<std::optional<QDate>> expected = {QDate(2009, 7, 1), QDate(2009, 7, 2),
                                                            QDate(2009, 7, 5), std::nullopt};
        QCOMPARE(dates.dates(), expected);
    }

    void theTextSaysWhereAndHowFar() {
        // 1.9 km walked leaves 7.6 - 1.9 = 5.7 km to the next point. positionText is handed that
        // distance and the next point's name.
        const auto between = routemap::positionAt(kRoute, kAt, conv::toDecimal4("1.9"));
        QCOMPARE(routemap::positionText(kRoute, between, "東名川崎IC", conv::toDecimal4("5.7")),
                 QStringLiteral("現在地: 東京IC と 東名川崎IC の間（北緯 35.5750 度、東経 139.5750 "
                                "度）。次の地点 東名川崎IC まで 5.7 km"));
        // At the goal the sentence about the next point is left out, so the remaining distance
        // passed in, zero, does not appear.
        const auto goal = routemap::positionAt(kRoute, kAt, conv::toDecimal4("536"));
        QCOMPARE(
            routemap::positionText(kRoute, goal, "西宮IC", Decimal4()),
            QStringLiteral("現在地: ゴールの 西宮IC に到着（北緯 34.7000 度、東経 135.3000 度）"));
    }
};

// Runs with a QCoreApplication and no GUI, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRouteMap)
#include "test_routemap.moc"
