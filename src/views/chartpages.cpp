#include "views/chartpages.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "store/recordstore.h"
#include "views/binding.h"
#include "views/charts.h"

namespace {
// The upper chart is 334 pixels high, the lower one takes the rest; both follow the window.
void stack(QWidget* page, RecordChart* upper, RecordChart* lower) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    upper->setFixedHeight(334);
    layout->addWidget(upper);
    layout->addWidget(lower, 1);
    for (QPushButton* exit : page->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        exit->raise();
}

LineChartSpec spec(const char* name, const char* title, const char* label, const char* value,
                   QColor colour, const char* unit, QPoint unitPos, bool whitePlot = false) {
    return {QString::fromLatin1(name),
            QString::fromUtf8(title),
            QString::fromLatin1(label),
            QString::fromLatin1(value),
            colour,
            QString::fromUtf8(unit),
            unitPos,
            whitePlot};
}

// The two line charts of a chart page, upper first.
struct ChartPlan {
    QWidget* page;
    QueryResult& upperSource;
    LineChartSpec upper;
    QueryResult& lowerSource;
    LineChartSpec lower;
};

std::vector<ChartPlan> chartPlans(const ChartPages& pages, RecordStore& store) {
    const QColor blue(Qt::blue), green(0, 128, 0);
    const QPoint stepUnit(17, 16), rateUnit(13, 16);
    return {
        {pages.footstep, store.currentChallenge(),
         spec("DBChart1", "現在の挑戦回数の日別歩数グラフ", "rcd_date", "rcd_footstep", blue,
              "（歩）", stepUnit, true),
         store.months(),
         spec("DBChart2", "全ての挑戦回数の月別歩数グラフ", "rcd_ym", "SUM(rcd_footstep)", green,
              "（歩）", stepUnit)},
        {pages.rate, store.currentChallenge(),
         spec("DBChart3", "現在の挑戦回数の日別目標歩数達成率グラフ", "rcd_date", "footstep_rate",
              blue, "（%）", rateUnit),
         store.months(),
         spec("DBChart4", "全ての挑戦回数の月別目標歩数達成率グラフ", "rcd_ym", "stepr", green,
              "（%）", rateUnit)},
        {pages.weight, store.months(),
         spec("DBChart5", "全ての挑戦回数の月別平均BMIグラフ", "rcd_ym", "AVG(bmi)", green, "", {}),
         store.months(),
         spec("DBChart6", "全ての挑戦回数の月別平均体脂肪率グラフ", "rcd_ym", "AVG(bfp)", green, "",
              {})},
    };
}
}  // namespace

void awaitCharts(const ChartPages& pages, RecordStore& store) {
    for (const ChartPlan& plan : chartPlans(pages, store)) {
        addVisibleViewer(plan.upperSource, plan.page);
        addVisibleViewer(plan.lowerSource, plan.page);
    }
    addVisibleViewer(store.routeProgress(), pages.routeRight);
}

void attachCharts(const ChartPages& pages, RecordStore& store, const QWidget* page) {
    for (const ChartPlan& plan : chartPlans(pages, store)) {
        if (plan.page == page)
            stack(plan.page, makeLineChart(plan.page, plan.upperSource, plan.upper),
                  makeLineChart(plan.page, plan.lowerSource, plan.lower));
    }
    if (page && page->isAncestorOf(pages.routeRight)) {
        RecordChart* route = makeRouteChart(pages.routeRight, store.routeProgress());
        route->setGeometry(0, 37, 227, 630);
    }
}
