/*
 * Describes the charts of three pages in one table and builds them from it, page by page.
 * chartPlans pairs each chart's spec with the store result it draws; awaitCharts uses the table to
 * register viewers on those results before the charts exist, and attachCharts uses it to make the
 * charts of one page. Both build the table anew, but its sources are references into the same
 * store, which therefore has to outlive the charts. buildPage adds the period and grouping
 * choices, whose indexes select directly from kPeriodOf and from the stacked charts. The route
 * chart stands outside the table and is handled separately at the end of both functions.
 */
#include "views/chartpages.h"

#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/apperror.h"
#include "store/querycolumns.h"
#include "store/recordstore.h"
#include "views/binding.h"
#include "views/charts.h"
#include "views/fitting.h"

namespace {
// The values fill LineChartSpec by position, so their order must follow its fields. Titles and
// units are read as UTF-8, while the object name is Latin-1.
LineChartSpec spec(const char* name, const char* title, const QString& label, const QString& value,
                   QColor colour, const char* unit, QPoint unitPos, bool whitePlot = false) {
    return {QString::fromLatin1(name),
            QString::fromUtf8(title),
            label,
            value,
            colour,
            QString::fromUtf8(unit),
            unitPos,
            whitePlot};
}

// One chart a place on the page may show.
struct ChartChoice {
    QueryResult& source;
    LineChartSpec spec;
};

// A chart page: its upper and lower place, each with one chart per grouping (or the one chart
// it always shows), the first being the page's own.
struct ChartPlan {
    QWidget* page;
    const char* name;  // names the page's choices
    std::vector<ChartChoice> upper;
    std::vector<ChartChoice> lower;
    // One entry per chart of a place that has several, in the same order, because the combo index
    // is used as the stack index.
    QStringList groupings;  // 月別 first
};

const QStringList kPeriods = {QStringLiteral("1か月"), QStringLiteral("3か月"),
                              QStringLiteral("1年"), QStringLiteral("全期間")};
// Parallel to kPeriods: index 1, "3か月", gives Quarter. A period added to one must be added at the
// same position in the other.
constexpr ChartPeriod kPeriodOf[] = {ChartPeriod::Month, ChartPeriod::Quarter, ChartPeriod::Year,
                                     ChartPeriod::All};

// The daily target of the profile; nothing while the profile lacks one.
std::function<std::optional<double>()> dailyTarget(RecordStore& store) {
    // Reads the profile on each call instead of keeping a number, so a redraw picks up a changed
    // target. An AppError from the profile becomes "no target"; other exceptions pass through.
    return [&store]() -> std::optional<double> {
        try {
            return store.currentProfile().targetFootstep;
        } catch (const AppError&) {
            return std::nullopt;
        }
    };
}

// Without a series name the spec keeps the one it has, as the daily weight chart does with the
// name overDays gave it.
LineChartSpec withAverage(LineChartSpec s, const char* seriesName = nullptr) {
    if (seriesName) s.seriesName = QString::fromUtf8(seriesName);
    s.averageDays = 7;
    return s;
}

LineChartSpec withBmiBand(LineChartSpec s) {
    // Only fills a missing name: the monthly chart becomes "BMI", while the weekly one keeps the
    // name set by overWeeks.
    if (s.seriesName.isEmpty()) s.seriesName = QStringLiteral("BMI");
    s.band = std::pair(18.5, 25.0);
    s.bandName = QStringLiteral("普通体重（BMI 18.5〜25）");
    return s;
}

// On a time axis, named in the legend with what its gaps are.
LineChartSpec overDays(LineChartSpec s, const char* seriesName) {
    s.places = LineChartSpec::Places::Days;
    s.seriesName = QString::fromUtf8(seriesName) + QStringLiteral("（記録のない日は空白）");
    return s;
}
LineChartSpec overWeeks(LineChartSpec s, const char* seriesName) {
    s.places = LineChartSpec::Places::Weeks;
    s.seriesName = QString::fromUtf8(seriesName) + QStringLiteral("（記録のない週は空白）");
    return s;
}

// A column of the days', the months' or the weeks' results.
QString day(columns::WalkRecord column) { return columnName(column); }
QString month(columns::Group column) { return columnName(queries::months(), column); }
QString week(columns::Group column) { return columnName(queries::weeks(), column); }

// The first chart of each place is the one shown at the start, and the rest follow the order of
// the groupings. Where both places have several charts, as on the weight page, the two lists must
// match in length and order, since one combo box switches both.
std::vector<ChartPlan> chartPlans(const ChartPages& pages, RecordStore& store) {
    using W = columns::WalkRecord;
    using G = columns::Group;
    const QColor blue(Qt::blue), green(0, 128, 0);
    const QPoint stepUnit(17, 16), rateUnit(13, 16);
    LineChartSpec dailySteps =
        withAverage(spec("DBChart1", "現在の挑戦回数の日別歩数グラフ", day(W::Date), day(W::Steps),
                         blue, "（歩）", stepUnit, true),
                    "歩数");
    // The function is stored, not its result, so the target is read when the chart asks for it.
    dailySteps.level = dailyTarget(store);
    dailySteps.levelName = QStringLiteral("目標歩数（%1歩）");
    const QStringList monthWeek = {QStringLiteral("月別"), QStringLiteral("週別")};
    return {
        {pages.footstep,
         "footstep",
         {{store.currentChallenge(), dailySteps}},
         {{store.months(), spec("DBChart2", "全ての挑戦回数の月別歩数グラフ", month(G::Key),
                                month(G::Steps), green, "（歩）", stepUnit)},
          {store.weeks(), overWeeks(spec("weekFootstepChart", "全ての挑戦回数の週別歩数グラフ",
                                         week(G::Key), week(G::Steps), green, "（歩）", stepUnit),
                                    "週の合計歩数")}},
         monthWeek},
        {pages.rate,
         "rate",
         {{store.currentChallenge(),
           spec("DBChart3", "現在の挑戦回数の日別目標歩数達成率グラフ", day(W::Date),
                day(W::StepRate), blue, "（%）", rateUnit)}},
         {{store.months(), spec("DBChart4", "全ての挑戦回数の月別目標歩数達成率グラフ",
                                month(G::Key), month(G::StepRate), green, "（%）", rateUnit)},
          {store.weeks(),
           overWeeks(spec("weekRateChart", "全ての挑戦回数の週別目標歩数達成率グラフ", week(G::Key),
                          week(G::StepRate), green, "（%）", rateUnit),
                     "週の達成率")}},
         monthWeek},
        {pages.weight,
         "weight",
         {{store.months(), withBmiBand(spec("DBChart5", "全ての挑戦回数の月別平均BMIグラフ",
                                            month(G::Key), month(G::Bmi), green, "", {}))},
          {store.weeks(),
           withBmiBand(overWeeks(spec("weekBmiChart", "全ての挑戦回数の週別平均BMIグラフ",
                                      week(G::Key), week(G::Bmi), green, "", {}),
                                 "週平均BMI"))},
          {store.history(),
           withAverage(overDays(spec("dayWeightChart", "全ての挑戦回数の日別体重グラフ",
                                     day(W::Date), day(W::Weight), blue, "（kg）", stepUnit),
                                "体重"))}},
         {{store.months(), spec("DBChart6", "全ての挑戦回数の月別平均体脂肪率グラフ", month(G::Key),
                                month(G::BodyFat), green, "", {})},
          {store.weeks(),
           overWeeks(spec("weekBodyFatChart", "全ての挑戦回数の週別平均体脂肪率グラフ",
                          week(G::Key), week(G::BodyFat), green, "", {}),
                     "週平均体脂肪率")},
          {store.history(), overDays(spec("dayBodyFatChart", "全ての挑戦回数の日別体脂肪率グラフ",
                                          day(W::Date), day(W::BodyFat), blue, "（%）", rateUnit),
                                     "体脂肪率")}},
         {QStringLiteral("月別"), QStringLiteral("週別"), QStringLiteral("日別")}},
    };
}

// The place's chart, or a stack of its charts with the page's own on top.
QWidget* makePlace(QWidget* page, const std::vector<ChartChoice>& choices,
                   std::vector<RecordChart*>& charts, std::vector<QStackedWidget*>& stacks) {
    // A single chart goes on the page directly and adds no stack, so the grouping choice never
    // touches it.
    if (choices.size() == 1) {
        charts.push_back(makeLineChart(page, choices.front().source, choices.front().spec));
        return charts.back();
    }
    // QStackedWidget makes the first widget added the current one, which puts the first choice on
    // view. Every chart also goes into charts, hidden ones included, so that the period reaches
    // them all.
    auto* stack = new QStackedWidget(page);
    for (const ChartChoice& choice : choices) {
        charts.push_back(makeLineChart(stack, choice.source, choice.spec));
        stack->addWidget(charts.back());
    }
    stacks.push_back(stack);
    stack->show();  // shown with its page, also when made after the page came on view
    return stack;
}

QComboBox* choiceBox(QWidget* place, const QString& name, const QStringList& items, int x,
                     int width) {
    auto* box = new QComboBox(place);
    box->setObjectName(name);
    box->addItems(items);
    box->setFont(pixelFont(12, false));
    box->setGeometry(x, 4, width, 22);
    box->raise();
    box->show();  // also on a chart already shown
    return box;
}

// Makes new widgets and a new layout each time, so it must run only once for a page.
void buildPage(const ChartPlan& plan, RecordStore& store) {
    std::vector<RecordChart*> charts;
    std::vector<QStackedWidget*> stacks;
    QWidget* upper = makePlace(plan.page, plan.upper, charts, stacks);
    QWidget* lower = makePlace(plan.page, plan.lower, charts, stacks);
    // The upper chart is 334 pixels high, the lower one takes the rest; both follow the window.
    auto* layout = new QVBoxLayout(plan.page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    upper->setFixedHeight(334);
    layout->addWidget(upper);
    layout->addWidget(lower, 1);
    // The charts were made after the page's own buttons and would cover them. Only direct children
    // are raised, which leaves buttons deeper in the page alone.
    for (QPushButton* exit : plan.page->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        exit->raise();

    // Right of the unit label: the period of every chart of the page, and the grouping beside
    // the charts it changes.
    const QString name = QString::fromLatin1(plan.name);
    QComboBox* period = choiceBox(upper, name + QStringLiteral("ChartPeriod"), kPeriods, 64, 80);
    // Selects the last period, the whole one, before the signal is connected, so building the page
    // sends no setPeriod to the charts.
    period->setCurrentIndex(static_cast<int>(kPeriods.size()) - 1);
    // The vector is local to buildPage, so the lambda keeps its own copy of the pointers. Hidden
    // charts get the period as well and already match when the grouping brings them forward.
    QObject::connect(period, &QComboBox::currentIndexChanged, period, [charts](int index) {
        for (RecordChart* chart : charts) chart->setPeriod(kPeriodOf[index]);
    });
    // On the weight page the grouping sits on the upper place at x 148, just past the period box,
    // which ends at 64 + 80 = 144. On the other two only the lower place has several charts, so it
    // goes there at x 64.
    const bool groupsUpper = plan.upper.size() > 1;
    QComboBox* grouping =
        choiceBox(groupsUpper ? upper : lower, name + QStringLiteral("ChartGrouping"),
                  plan.groupings, groupsUpper ? 148 : 64, 64);
    QObject::connect(grouping, &QComboBox::currentIndexChanged, grouping,
                     [stacks, period, grouping](int index) {
                         // On the weight page index 2, "日別", brings up daily weight above and
                         // daily body fat below; on the other pages only the lower stack exists.
                         for (QStackedWidget* stack : stacks) stack->setCurrentIndex(index);
                         // The chart brought forward would cover the choices.
                         period->raise();
                         grouping->raise();
                     });
    // DBChart1 is the one chart with a target level. That level comes from the profile and not
    // from the chart's own source, so a reopened profile has to trigger the redraw.
    for (RecordChart* chart : charts)
        if (chart->objectName() == u"DBChart1")
            QObject::connect(&store.profile(), &QueryResult::reopened, chart,
                             &RecordChart::redrawLevel);
}
}  // namespace

// Only the first chart of each place counts as viewed while its page is visible. On the footstep
// page that covers the current challenge and the months, while the weeks get a viewer that always
// says no.
void awaitCharts(const ChartPages& pages, RecordStore& store) {
    for (const ChartPlan& plan : chartPlans(pages, store)) {
        for (const auto* place : {&plan.upper, &plan.lower}) {
            addVisibleViewer(place->front().source, plan.page);
            // A chart the user has not chosen yet: its query waits until it is shown.
            for (std::size_t i = 1; i < place->size(); ++i)
                (*place)[i].source.addViewer([] { return false; });
        }
    }
    addVisibleViewer(store.routeProgress(), pages.routeRight);
}

void attachCharts(const ChartPages& pages, RecordStore& store, const QWidget* page) {
    for (const ChartPlan& plan : chartPlans(pages, store))
        if (plan.page == page) buildPage(plan, store);
    // isAncestorOf is false for the widget itself, so the route chart is made only when page
    // contains routeRight. It gets a fixed place and no layout, so it does not grow with the
    // window.
    if (page && page->isAncestorOf(pages.routeRight)) {
        RecordChart* route = makeRouteChart(pages.routeRight, store.routeProgress());
        route->setGeometry(0, 37, 227, 630);
    }
}
