#include <QCalendarWidget>
#include <QChartView>
#include <QComboBox>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "store/namedqueries.h"
#include "store/queryresult.h"
#include "store/recordstore.h"
#include "support/fixtures.h"
#include "support/testwindow.h"
#include "ui/window/tform1.h"
#include "views/charts.h"

namespace {
// Days of challenge 1 in July (one without weight) and one in August without any weight.
const char* kDays =
    R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_youbi,rcd_ym,rcd_footstep,tgt_footstep,footstep_rate,rcd_pace,rcd_km,rcd_heigh,rcd_weight,bmi,bfp,diary,rcd_date_time) VALUES )"
    R"((1,'2009-07-20 00:00:00',20090720,'月','2009/07',8000,8000,1000000,70,56000,1700000,650000,224913,200000,'','2009-07-20 21:00:00'),)"
    R"((1,'2009-07-21 00:00:00',20090721,'火','2009/07',4000,8000,500000,70,28000,1700000,NULL,NULL,NULL,'','2009-07-21 21:00:00'),)"
    R"((1,'2009-08-01 00:00:00',20090801,'土','2009/08',6000,8000,750000,70,42000,1700000,NULL,NULL,NULL,'','2009-08-01 21:00:00'))";

// Lets an expected list stand inside QCOMPARE: the macro would split a bare braced list at its
// commas.
std::vector<std::optional<double>> vals(std::initializer_list<std::optional<double>> list) {
    return list;
}

// A started window whose clock stands at 20:00 on Sunday 2009/08/02, the day after the last row of
// kDays. Without SQL it holds just the shipped database.
struct Window : TestWindow {
    explicit Window(const char* sql = nullptr)
        : TestWindow(QDateTime(QDate(2009, 8, 2), QTime(20, 0, 0)),
                     QString::fromUtf8(sql ? sql : "")) {
        start();
    }
    // A chart as the user sees it: its page on view.
    RecordChart* chart(const char* name) {
        // find() may have to visit the pages to get the chart made, and then returns to the page
        // shown before, so the chart's own page is brought up separately.
        auto* c = find<RecordChart>(name);
        showPageOf(c);
        return c;
    }
    // Registers on the day that is selected, which is the clock's day until a test picks another;
    // call it before registering other days.
    void registerToday(const QString& steps) {
        registerDay(steps, QStringLiteral("64"), QStringLiteral("19"));
    }
};

// The direction carries meaning: a left drag to the right (or down, on the route chart) zooms in,
// the reverse returns to the whole range, and a right drag scrolls. Positions are rounded to whole
// pixels, so the tests compare zoomed ranges by inequality, not by exact value.
void drag(RecordChart* chart, Qt::MouseButton button, QPointF from, QPointF to) {
    QWidget* target = chart->mouseTarget();
    QTest::mousePress(target, button, {}, from.toPoint());
    QTest::mouseMove(target, ((from + to) / 2).toPoint());
    QTest::mouseMove(target, to.toPoint());
    QTest::mouseRelease(target, button, {}, to.toPoint());
}
}  // namespace

class TestCharts : public QObject {
    Q_OBJECT
  private slots:
    // The rows store rates, weights, BMI and body fat times 10,000: 1000000 is 100 %, 224913 is a
    // BMI of 22.4913. The charts must show the divided values.
    void chartsFollowTheirQueries() {
        Window w(kDays);
        auto* daily = w.chart("DBChart1");
        QCOMPARE(daily->title(), QStringLiteral("現在の挑戦回数の日別歩数グラフ"));
        QCOMPARE(daily->values(), vals({8000, 4000, 6000}));
        QCOMPARE(daily->labels(), QStringList({"2009/07/20", "2009/07/21", "2009/08/01"}));
        // July is 8,000 + 4,000 steps; August has its single day.
        QCOMPARE(w.chart("DBChart2")->values(), vals({12000, 6000}));
        // July reached 100 % and 50 %, on average 75; August's 6,000 of 8,000 steps is 75 as well.
        QCOMPARE(w.chart("DBChart4")->values(), vals({75, 75}));
        QCOMPARE(w.chart("DBChart2")->labels(), QStringList({"2009/07", "2009/08"}));
        // A month without weights is a gap, not a fall to zero.
        QCOMPARE(w.chart("DBChart5")->values(), vals({22.4913, std::nullopt}));
        // July's 20 comes from the 20th alone; the 21st, without a value, does not pull the
        // average down.
        QCOMPARE(w.chart("DBChart6")->values(), vals({20, std::nullopt}));

        // The same window must follow the registration: the day joins the daily charts as a fourth
        // row and adds to August, 6,000 + 10,000 = 16,000.
        w.registerToday("10000");
        // A refused registration would show here, before the numbers below fail for a less obvious
        // reason.
        QCOMPARE(w.prompter.errors, QStringList());
        QCOMPARE(w.chart("DBChart1")->values(), vals({8000, 4000, 6000, 10000}));
        // 10,000 steps against the target of 8,000 are 125 %.
        QCOMPARE(w.chart("DBChart3")->values(), vals({100, 50, 75, 125}));
        QCOMPARE(w.chart("DBChart2")->values(), vals({12000, 16000}));
        // 64 kg at 1.70 m: 64 / 2.89 = 22.1453. It is August's only weight, so it is also the
        // month's figure.
        QCOMPARE(w.chart("DBChart5")->values().back(), std::optional<double>(22.1453));
        // Each point of the route is 1 once passed and 0 before. The four days add up to 28,000
        // steps of 70 cm, the 19.6 km below.
        auto* route = w.chart("DBChart7");
        QCOMPARE(route->values().size(), std::size_t(69));
        QCOMPARE(route->labels().first(), QStringLiteral("東京IC"));
        QCOMPARE(route->values()[1],
                 std::optional<double>(1));  // 19.6 km walked: 東名川崎IC passed
        QCOMPARE(route->values()[3], std::optional<double>(0));
    }

    void nextChallengeEmptiesTheDailyCharts() {
        // One day of 765,714 steps at 70 cm, stored as 5359998, which is 535.9998 km: enough to
        // bring the walker to the end of the route in a single row.
        Window w(
            R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_youbi,rcd_ym,rcd_footstep,tgt_footstep,footstep_rate,rcd_pace,rcd_km,rcd_heigh,diary,rcd_date_time) VALUES (1,'2009-07-20 00:00:00',20090720,'月','2009/07',765714,8000,0,70,5359998,1700000,'','2009-07-20 21:00:00'))");
        QCOMPARE(w.chart("DBChart1")->values().size(), std::size_t(1));  // one circle, no line
        // Index 67 is the last but one of the 69 points.
        QCOMPARE(w.chart("DBChart7")->values()[67], std::optional<double>(1));
        // Should the form ask for confirmation, the recording prompter answers yes by default.
        QTest::mouseClick(w.form->dataPage().btnNextChallenge, Qt::LeftButton);
        QCOMPARE(w.chart("DBChart1")->values().size(), std::size_t(0));
        QCOMPARE(w.chart("DBChart1")->title(), QStringLiteral("現在の挑戦回数の日別歩数グラフ"));
        QCOMPARE(w.chart("DBChart3")->values().size(), std::size_t(0));
        // A copy, so that begin and end in the count below belong to the same vector.
        const auto route = w.chart("DBChart7")->values();
        QCOMPARE(route[0], std::optional<double>(1));
        // Together with the line before: the starting point is the only one passed in the new
        // challenge.
        QCOMPARE(std::count(route.begin(), route.end(), std::optional<double>(1)), 1);
        QCOMPARE(w.chart("DBChart2")->values().size(),
                 std::size_t(1));  // months cover every challenge
    }

    void zoomAndScrollChangeOneAxisOnly() {
        Window w(kDays);
        w.registerToday("10000");
        RecordChart* chart = w.chart("DBChart1");
        w.form->pages()->setCurrentIndex(3);
        // Gives the page time to be laid out and painted; the plot area is measured from that.
        QTest::qWait(50);
        const auto full = chart->zoomAxisRange();
        const auto other = chart->otherAxisRange();
        const QRectF plot = chart->plotArea();
        // The drags below start and end ten pixels inside the plot, which needs a plot of real
        // width.
        QVERIFY(plot.width() > 100);
        const double y = plot.center().y();

        drag(chart, Qt::LeftButton, {plot.right() - 10, y}, {plot.left() + 10, y});
        QCOMPARE(chart->zoomAxisRange(), full);  // not zoomed: the reverse drag changes nothing

        // Selects the middle half, so both ends of the range must move inwards.
        drag(chart, Qt::LeftButton, {plot.left() + plot.width() * 0.25, y},
             {plot.left() + plot.width() * 0.75, y});
        const auto zoomed = chart->zoomAxisRange();
        QVERIFY(zoomed.first > full.first && zoomed.second < full.second);
        QCOMPARE(chart->otherAxisRange(), other);

        // Dragging the content to the left brings later days into view.
        drag(chart, Qt::RightButton, {plot.center().x(), y},
             {plot.center().x() - plot.width() * 0.1, y});
        const auto scrolled = chart->zoomAxisRange();
        QVERIFY(scrolled.first > zoomed.first);
        // Scrolling moves the range but keeps its width; the comparison is fuzzy because both ends
        // were computed in floating point.
        QVERIFY(qFuzzyCompare(scrolled.second - scrolled.first, zoomed.second - zoomed.first));
        QCOMPARE(chart->otherAxisRange(), other);

        drag(chart, Qt::LeftButton, {plot.right() - 10, y}, {plot.left() + 10, y});
        QCOMPARE(chart->zoomAxisRange(), full);
    }

    // Five thousand months: the line goes through no more points than the plot has pixels, the
    // lowest and highest of each pixel's months among them, so a single peak still shows; zoomed
    // in, every month in view is drawn.
    void aLongLineIsThinnedToThePlotsWidthKeepingItsPeaks() {
        Window w(
            R"(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<4999) )"
            R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_ym,rcd_footstep,tgt_footstep) )"
            R"(SELECT 1,printf('%04d-%02d-01 00:00:00',1000+i/12,i%12+1),(1000+i/12)*10000+(i%12+1)*100+1,)"
            R"(printf('%04d/%02d',1000+i/12,i%12+1),CASE i WHEN 2345 THEN 99999 ELSE 1000+(i*37)%500 END,8000 FROM n)");
        RecordChart* chart = w.chart("DBChart2");
        QTest::qWait(50);
        QCOMPARE(chart->values().size(), std::size_t(5000));
        const std::vector<QPointF> drawn = chart->drawnPoints();
        QVERIFY2(drawn.size() <= std::size_t(2 * chart->width()),
                 qPrintable(QString::number(drawn.size())));
        auto highest = [](const std::vector<QPointF>& points) {
            return std::max_element(points.begin(), points.end(),
                                    [](QPointF a, QPointF b) { return a.y() < b.y(); });
        };
        QCOMPARE(highest(drawn)->y(), 99999.0);
        QCOMPARE(highest(drawn)->x(), 2345.0);

        const QRectF plot = chart->plotArea();
        const double y = plot.center().y();
        drag(chart, Qt::LeftButton, {plot.left() + plot.width() * 0.46, y},
             {plot.left() + plot.width() * 0.48, y});
        const auto [from, to] = chart->zoomAxisRange();
        QVERIFY(to - from < 200);
        std::size_t inView = 0;
        for (const QPointF& p : chart->drawnPoints()) inView += p.x() >= from && p.x() <= to;
        QCOMPARE(static_cast<double>(inView),
                 std::floor(to) - std::ceil(from) + 1);  // every month in view

        // Squeezed narrower than its value axis (as a chart is before its first layout): a row or
        // two named, not a label, each a text item of its own, for every month.
        chart->resize(40, chart->height());
        QVERIFY2(chart->shownLabels().size() <= 3,
                 qPrintable(QString::number(chart->shownLabels().size())));
    }

    // Days with and without a weight in turn: the line breaks at every day without one, yet the
    // chart holds as few series as when no day is missing, shown whole or thinned.
    void gapsBreakTheLineWithinAFewSeries_data() {
        QTest::addColumn<int>("days");
        QTest::newRow("every day drawn") << 200;
        QTest::newRow("thinned to the plot") << 6000;
    }
    void gapsBreakTheLineWithinAFewSeries() {
        QFETCH(int, days);
        Window w(qPrintable(
            QStringLiteral(
                R"(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<%1) )"
                R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_ym,rcd_footstep,tgt_footstep,rcd_weight) )"
                R"(SELECT 1,date('2000-01-01','+'||i||' days')||' 00:00:00',i,'2000/01',5000,8000,)"
                R"(CASE WHEN i%2=0 THEN 600000+i%50*1000 END FROM n)")
                .arg(days - 1)));
        w.chart("DBChart5");
        auto* grouping = w.find<QComboBox>("weightChartGrouping");
        grouping->setCurrentIndex(2);
        auto* weight = w.find<RecordChart>("dayWeightChart");
        QTest::qWait(20);
        QCOMPARE(weight->values().size(), std::size_t(days));
        const std::vector<QPointF> drawn = weight->drawnPoints();
        QVERIFY(!drawn.empty());
        for (const QPointF& p : drawn) QCOMPARE(static_cast<int>(p.x()) % 2, 0);
        // Thinned, two points a column of two pixels at most, however many days lack a weight.
        QVERIFY(drawn.size() <= std::size_t(days < weight->width() ? days : weight->width()));
        // The band-less daily chart: its rows' line, the average and nothing per gap.
        QVERIFY2(weight->findChild<QChartView*>()->chart()->series().size() <= 3,
                 qPrintable(
                     QString::number(weight->findChild<QChartView*>()->chart()->series().size())));
    }

    // A long chart off view keeps none of its rows; back on view it is as it was, zoom and all.
    void aLongChartOffViewLetsItsRowsGo() {
        constexpr int kDays = 25000;
        Window w(qPrintable(
            QStringLiteral(
                R"(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<%1) )"
                R"(INSERT INTO "qvzelta:qvrecord" (cha_count,rcd_date,rcd_dateInt,rcd_ym,rcd_footstep,tgt_footstep) )"
                R"(SELECT 1,date('1940-01-01','+'||i||' days')||' 00:00:00',i,'1940/01',(i*7919)%9000,8000 FROM n)")
                .arg(kDays - 1)));
        RecordChart* daily = w.chart("DBChart1");
        const auto values = daily->values();
        QCOMPARE(values.size(), std::size_t(kDays));
        const QRectF plot = daily->plotArea();
        const double y = plot.center().y();
        drag(daily, Qt::LeftButton, {plot.left() + plot.width() * 0.4, y},
             {plot.left() + plot.width() * 0.6, y});
        const auto zoomed = daily->zoomAxisRange();
        const auto drawn = daily->drawnPoints();
        const QStringList labels = daily->shownLabels();
        QVERIFY(zoomed.second - zoomed.first < kDays / 2);

        w.showPage("tabInput");
        QVERIFY(daily->values().empty());
        QVERIFY(daily->drawnPoints().empty());
        w.showPageOf(daily);
        QCOMPARE(daily->values(), values);
        QCOMPARE(daily->zoomAxisRange(), zoomed);
        QCOMPARE(daily->drawnPoints(), drawn);
        QCOMPARE(daily->shownLabels(), labels);
    }

    // Over the page's own line: its 7-day average, the profile's daily target as a level that
    // follows the profile, and on the BMI chart the healthy range behind the months.
    void trendAndTargetLinesOverTheRows() {
        Window w(kDays);
        RecordChart* daily = w.chart("DBChart1");
        // The second value is (8,000 + 4,000) / 2; the average divides by the days with records,
        // not by seven.
        QCOMPARE(daily->averages(), vals({8000, 6000, 6000}));  // 8/01's week holds only itself
        QCOMPARE(daily->seriesPoints("7日移動平均"),
                 (std::vector<QPointF>{{0, 8000}, {1, 6000}, {2, 6000}}));
        // Rows sit at 0, 1 and 2, and the level runs half a step beyond the first and last so that
        // it spans the plot. The series name contains the target, so a changed target also means
        // looking it up under a new name.
        QCOMPARE(daily->seriesPoints("目標歩数（8000歩）"),
                 (std::vector<QPointF>{{-0.5, 8000}, {2.5, 8000}}));
        QCOMPARE(daily->drawnPoints().size(), std::size_t(3));  // the rows' own line as it was

        w.showPage("tabInput");
        // Goes through the profile's own buttons, as the chart must follow a saved change and not
        // a value written behind the form's back.
        QTest::mouseClick(w.ui().btnPinfoUpdate, Qt::LeftButton);
        w.ui().dbeTargetFootstep->clear();
        QTest::keyClicks(w.ui().dbeTargetFootstep, "10000");
        QTest::mouseClick(w.ui().btnPinfoRegi, Qt::LeftButton);
        // Adding the two lists checks both at once: saving showed neither an error nor a message.
        QCOMPARE(w.prompter.errors + w.prompter.messages, QStringList());
        daily = w.chart("DBChart1");
        QCOMPARE(daily->seriesPoints("目標歩数（10000歩）"),
                 (std::vector<QPointF>{{-0.5, 10000}, {2.5, 10000}}));
        // The highest day has 8,000 steps, so the axis must make room for the target as well as
        // for the rows.
        QVERIFY(daily->otherAxisRange().second >= 10000);

        RecordChart* bmi = w.chart("DBChart5");
        // Two level edges, each from half a step before the first month to half a step after the
        // second: the upper at 25, then the lower at 18.5.
        QCOMPARE(bmi->seriesPoints("普通体重（BMI 18.5〜25）"),
                 (std::vector<QPointF>{{-0.5, 25}, {1.5, 25}, {-0.5, 18.5}, {1.5, 18.5}}));
    }

    // Qt Test calls this before the test of the same name and runs that once per row. The
    // sentinels 0 and -1 keep the lists plain; the test turns them into empty optionals.
    void movingAverageLeavesDaysWithoutRecordsOut_data() {
        QTest::addColumn<QList<int>>("days");         // day of the month, 0: a row without a day
        QTest::addColumn<QList<double>>("values");    // -1: no value
        QTest::addColumn<QList<double>>("averages");  // -1: none
        // Day 7 averages days 1 to 7, which is 4. On day 8 the first day drops out: 2 to 8 average
        // 5.
        QTest::newRow("eight days in a row")
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << QList<double>{1, 2, 3, 4, 5, 6, 7, 8}
            << QList<double>{1, 1.5, 2, 2.5, 3, 3.5, 4, 5};
        // The window counts calendar days, not rows: day 8 reaches back to day 2, so day 1 is
        // already outside and 20 stands alone.
        QTest::newRow("a gap of a week")
            << QList<int>{1, 8, 9} << QList<double>{10, 20, 30} << QList<double>{10, 20, 25};
        // A day without a value still gets an average from the others in its window, and does not
        // count in the divisor: day 3 is (10 + 20) / 2.
        QTest::newRow("a day without its value")
            << QList<int>{1, 2, 3} << QList<double>{10, -1, 20} << QList<double>{10, 10, 15};
        // Without a day the row has no place in any window: it gets no average, and its 99 must
        // not leak into the next one, (10 + 20) / 2.
        QTest::newRow("a row without a day")
            << QList<int>{1, 0, 2} << QList<double>{10, 99, 20} << QList<double>{10, -1, 15};
    }
    void movingAverageLeavesDaysWithoutRecordsOut() {
        QFETCH(QList<int>, days);
        QFETCH(QList<double>, values);
        QFETCH(QList<double>, averages);
        std::vector<std::optional<QDate>> rowDays;
        std::vector<std::optional<double>> rowValues, expected;
        for (int i = 0; i < days.size(); ++i) {
            // December 2026 is arbitrary; only the distances between the days matter.
            rowDays.push_back(days[i] ? std::optional(QDate(2026, 12, days[i])) : std::nullopt);
            rowValues.push_back(values[i] < 0 ? std::nullopt : std::optional(values[i]));
            expected.push_back(averages[i] < 0 ? std::nullopt : std::optional(averages[i]));
        }
        QCOMPARE(movingAverage(rowDays, rowValues, 7), expected);
    }

    // The period sets the range shown; zoom and scroll work inside it, and zooming back returns
    // to it. 200 days from 2009/01/01, the last 2009/07/19.
    void thePeriodSetsTheRangeZoomReturnsToIt() {
        // The temporary bytes live until the constructor returns, and it has copied them into a
        // QString by then.
        Window w(insertDays(0, 200).toUtf8().constData());
        RecordChart* daily = w.chart("DBChart1");
        RecordChart* months = w.chart("DBChart2");
        auto* period = w.find<QComboBox>("footstepChartPeriod");
        QCOMPARE(period->currentText(), QStringLiteral("全期間"));
        // Each row takes one unit centred on its number, so 200 rows span -0.5 to 199.5.
        QCOMPARE(daily->zoomAxisRange(), std::pair(-0.5, 199.5));
        period->setFocus();
        QTest::keyClick(period, Qt::Key_Home);  // 1か月: from 2009/06/20, the 171st day
        QCOMPARE(period->currentText(), QStringLiteral("1か月"));
        QCOMPARE(daily->zoomAxisRange(), std::pair(169.5, 199.5));
        // Months are numbered from January as 0, so July is 6. The one period box governs the
        // daily and the monthly chart alike.
        QCOMPARE(months->zoomAxisRange(), std::pair(5.5, 6.5));  // July alone
        QTest::keyClick(period, Qt::Key_Down);  // 3か月: from 2009/04/20; May to July
        // April 20 is the 110th day, row 109, and its left edge is 108.5.
        QCOMPARE(daily->zoomAxisRange(), std::pair(108.5, 199.5));
        QCOMPARE(months->zoomAxisRange(), std::pair(3.5, 6.5));

        QTest::qWait(50);
        const QRectF plot = daily->plotArea();
        const double y = plot.center().y();
        drag(daily, Qt::LeftButton, {plot.left() + plot.width() * 0.25, y},
             {plot.left() + plot.width() * 0.75, y});
        const auto zoomed = daily->zoomAxisRange();
        QVERIFY(zoomed.first > 108.5 && zoomed.second < 199.5);
        // Dragging to the right brings back earlier days, so the start of the range falls.
        drag(daily, Qt::RightButton, {plot.center().x(), y}, {plot.center().x() + 100, y});
        QVERIFY(daily->zoomAxisRange().first < zoomed.first);
        // Back to the three months chosen, not to the whole 200 days.
        drag(daily, Qt::LeftButton, {plot.right() - 10, y}, {plot.left() + 10, y});
        QCOMPARE(daily->zoomAxisRange(), std::pair(108.5, 199.5));
    }

    // Weekly figures beside the monthly ones (weeks from Sunday), following registrations; on
    // the BMI page, the days' weights with their average.
    void weeksAndDaysBesideTheMonths() {
        Window w(kDays);
        RecordChart* months = w.chart("DBChart2");
        auto* grouping = w.find<QComboBox>("footstepChartGrouping");
        grouping->setFocus();
        QTest::keyClick(grouping, Qt::Key_Down);
        QCOMPARE(grouping->currentText(), QStringLiteral("週別"));
        auto* weeks = w.find<RecordChart>("weekFootstepChart");
        QVERIFY(weeks->isVisible() && !months->isVisible());
        // A week is labelled with its Sunday. The 20th and 21st of July fall in the week of the
        // 19th; Saturday August 1 still belongs to that of July 26.
        QCOMPARE(weeks->labels(), QStringList({"2009/07/19", "2009/07/26"}));
        QCOMPARE(weeks->values(), vals({12000, 6000}));

        w.registerToday("10000");                   // Sunday 2009/08/02 starts a week
        // Comes after registerToday, as it leaves July 25 selected. Its 1,000 steps lift the first
        // week from 12,000 to 13,000, and the weight defaults to 65.
        w.registerDay(QDate(2009, 7, 25), "1000");  // the Saturday ending the first week
        QCOMPARE(w.prompter.errors, QStringList());
        w.showPageOf(weeks);
        QCOMPARE(weeks->labels(), QStringList({"2009/07/19", "2009/07/26", "2009/08/02"}));
        QCOMPARE(weeks->values(), vals({13000, 6000, 10000}));

        // Called to bring the BMI page on view; the returned chart is not needed.
        w.chart("DBChart5");
        auto* weightGrouping = w.find<QComboBox>("weightChartGrouping");
        weightGrouping->setFocus();
        QTest::keyClick(weightGrouping, Qt::Key_End);
        QCOMPARE(weightGrouping->currentText(), QStringLiteral("日別"));
        auto* weight = w.find<RecordChart>("dayWeightChart");
        QVERIFY(weight->isVisible());
        // The days in order are July 20, 21 and 25 and August 1 and 2; the second and fourth were
        // stored without a weight.
        QCOMPARE(weight->values(), vals({65, std::nullopt, 65, std::nullopt, 64}));
        // July 21 has no weight but takes the 65 of the day before. The week up to August 1 begins
        // on July 26 and holds no weight at all, so there is no average; August 2 has just its own
        // 64.
        QCOMPARE(weight->averages(), vals({65, 65, 65, std::nullopt, 64}));
        QVERIFY(w.find<RecordChart>("dayBodyFatChart")->isVisible());
    }

    // Charts of days and of weeks stand on a time axis: a day or a week without a record is a
    // gap, in the rows' line and in the average, and the legend says so.
    void aMissingDayOrWeekIsAGap() {
        Window w(kDays);
        w.registerDay(QDate(2009, 7, 22), "5000", "64");
        w.registerDay(QDate(2009, 8, 19), "7000", "63");  // after two weeks without a record
        w.chart("DBChart2");
        w.find<QComboBox>("footstepChartGrouping")->setCurrentIndex(1);
        auto* weeks = w.find<RecordChart>("weekFootstepChart");
        QTest::qWait(20);
        QCOMPARE(weeks->labels(), QStringList({"2009/07/19", "2009/07/26", "2009/08/16"}));
        using Parts = std::vector<std::vector<QPointF>>;
        QCOMPARE(weeks->drawnParts(), Parts({{{0, 17000}, {1, 6000}}, {{4, 7000}}}));
        QVERIFY(weeks->shownLabels().contains("2009/08/02"));  // the empty weeks keep their place
        auto* legend = weeks->findChild<QChartView*>()->chart()->legend();
        QVERIFY(legend->isVisible());
        QCOMPARE(legend->markers().front()->label(),
                 QStringLiteral("週の合計歩数（記録のない週は空白）"));

        w.chart("DBChart5");
        w.find<QComboBox>("weightChartGrouping")->setCurrentIndex(2);
        auto* weight = w.find<RecordChart>("dayWeightChart");
        QTest::qWait(20);
        // 07/20 and 07/22 with a weight, 07/21 and 08/01 without: each of them a gap.
        QCOMPARE(weight->drawnParts(), Parts({{{0, 65}}, {{2, 64}}, {{30, 63}}}));
        // The average carries over a day without a weight (07/21 has its steps), not over weeks.
        QCOMPARE(weight->drawnParts(true), Parts({{{0, 65}, {1, 65}, {2, 64.5}}, {{30, 63}}}));
        QCOMPARE(weight->zoomAxisRange(), std::pair(-0.5, 30.5));
    }

    // A report's chart spans its period, days without a record at either end included, and
    // the weeks of a long period stand from the Sunday of its first day.
    void aPeriodsChartSpansThePeriod_data() {
        QTest::addColumn<bool>("byWeeks");
        QTest::addColumn<double>("lastPlace");
        QTest::addColumn<std::vector<std::vector<QPointF>>>("parts");
        QTest::newRow("days") << false << 30.0
                              << std::vector<std::vector<QPointF>>{{{19, 8000}, {20, 4000}}};
        // 07/01 is a Wednesday: its week starts on 06/28; 07/20 and 07/21 are in the fourth.
        QTest::newRow("weeks") << true << 4.0 << std::vector<std::vector<QPointF>>{{{3, 6000}}};
    }
    void aPeriodsChartSpansThePeriod() {
        QFETCH(bool, byWeeks);
        QFETCH(double, lastPlace);
        QFETCH(std::vector<std::vector<QPointF>>, parts);
        TestFolder folder;
        RecordStore store(folder.path());
        store.insertWalkRecord(walkDay({2009, 7, 20}, 8000));
        store.insertWalkRecord(walkDay({2009, 7, 21}, 4000));
        const QDate first(2009, 7, 1), last(2009, 7, 31);
        QueryResult rows(store.database(), queries::periodDays());
        rows.open(RecordStore::periodParams(first, last));
        LineChartSpec spec{"periodChart", "", "rcd_date", "rcd_footstep", Qt::blue, "", {}};
        spec.places = byWeeks ? LineChartSpec::Places::Weeks : LineChartSpec::Places::Days;
        spec.weekMeans = byWeeks;
        spec.spanned = std::pair(first, last);
        RecordChart chart(RecordChart::Kind::Line, rows, nullptr);
        chart.resize(720, 290);
        chart.setup(spec);
        QCOMPARE(chart.zoomAxisRange(), std::pair(-0.5, lastPlace + 0.5));
        QCOMPARE(chart.drawnParts(), parts);
    }

    // Days as the means of their weeks from Sunday; a week without a value is none.
    void weekMeansOfDays_data() {
        QTest::addColumn<QList<QDate>>("days");
        QTest::addColumn<QList<double>>("values");  // NaN: none
        QTest::addColumn<QList<QDate>>("weeks");
        QTest::addColumn<QList<double>>("means");
        const double none = std::nan("");
        QTest::newRow("Sunday to Saturday, then a Sunday")
            << QList<QDate>{{2009, 7, 19}, {2009, 7, 22}, {2009, 7, 25}, {2009, 7, 26}}
            << QList<double>{1, 2, 6, 10} << QList<QDate>{{2009, 7, 19}, {2009, 7, 26}}
            << QList<double>{3, 10};
        QTest::newRow("a day without a value is not counted")
            << QList<QDate>{{2009, 7, 20}, {2009, 7, 21}} << QList<double>{4, none}
            << QList<QDate>{{2009, 7, 19}} << QList<double>{4};
        QTest::newRow("a week without a value is left out")
            << QList<QDate>{{2009, 7, 20}, {2009, 7, 27}, {2009, 8, 3}} << QList<double>{4, none, 8}
            << QList<QDate>{{2009, 7, 19}, {2009, 8, 2}} << QList<double>{4, 8};
    }
    void weekMeansOfDays() {
        QFETCH(QList<QDate>, days);
        QFETCH(QList<double>, values);
        QFETCH(QList<QDate>, weeks);
        QFETCH(QList<double>, means);
        std::vector<qint32> numbers;
        for (const QDate& day : days) numbers.push_back(dayNumber(day));
        std::vector<double> averaged(values.begin(), values.end());
        toWeekMeans(numbers, averaged);
        std::vector<qint32> expected;
        for (const QDate& day : weeks) expected.push_back(dayNumber(day));
        QCOMPARE(numbers, expected);
        QCOMPARE(averaged, std::vector<double>(means.begin(), means.end()));
    }

    void routeChartZoomsVertically() {
        Window w;
        w.form->pages()->setCurrentIndex(2);
        RecordChart* chart = w.chart("DBChart7");
        QTest::qWait(50);
        const auto full = chart->zoomAxisRange();
        const auto other = chart->otherAxisRange();
        const QRectF plot = chart->plotArea();
        const double x = plot.center().x();
        // This chart zooms along its height, so the x stays fixed and the drag runs downwards.
        drag(chart, Qt::LeftButton, {x, plot.top() + plot.height() * 0.2},
             {x, plot.top() + plot.height() * 0.4});
        const auto zoomed = chart->zoomAxisRange();
        // The drag cuts a fifth off the top and three fifths off the bottom, about 14 and 41 of
        // the 69 points. The uneven margins therefore also check that the route's start is at the
        // top.
        QVERIFY(zoomed.first > full.first + 5 && zoomed.second < full.second - 20);
        QCOMPARE(chart->otherAxisRange(), other);
        // The upward drag is the reverse one here, and returns to the whole route.
        drag(chart, Qt::LeftButton, {x, plot.top() + plot.height() * 0.6},
             {x, plot.top() + plot.height() * 0.3});
        QCOMPARE(chart->zoomAxisRange(), full);
    }
};

// The windows are widgets and need the QApplication this macro creates.
QTEST_MAIN(TestCharts)
#include "test_charts.moc"
