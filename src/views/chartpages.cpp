#include "views/chartpages.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "store/recordstore.h"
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
}  // namespace

void attachCharts(const ChartPages& pages, RecordStore& store, const QWidget* page) {
    const QColor blue(Qt::blue), green(0, 128, 0);
    const QPoint stepUnit(17, 16), rateUnit(13, 16);
    if (page == pages.footstep)
        stack(pages.footstep,
              makeLineChart(pages.footstep, store.currentChallenge(),
                            spec("DBChart1", "現在の挑戦回数の日別歩数グラフ", "rcd_date",
                                 "rcd_footstep", blue, "（歩）", stepUnit, true)),
              makeLineChart(pages.footstep, store.months(),
                            spec("DBChart2", "全ての挑戦回数の月別歩数グラフ", "rcd_ym",
                                 "SUM(rcd_footstep)", green, "（歩）", stepUnit)));
    if (page == pages.rate)
        stack(pages.rate,
              makeLineChart(pages.rate, store.currentChallenge(),
                            spec("DBChart3", "現在の挑戦回数の日別目標歩数達成率グラフ", "rcd_date",
                                 "footstep_rate", blue, "（%）", rateUnit)),
              makeLineChart(pages.rate, store.months(),
                            spec("DBChart4", "全ての挑戦回数の月別目標歩数達成率グラフ", "rcd_ym",
                                 "stepr", green, "（%）", rateUnit)));
    if (page == pages.weight)
        stack(pages.weight,
              makeLineChart(pages.weight, store.months(),
                            spec("DBChart5", "全ての挑戦回数の月別平均BMIグラフ", "rcd_ym",
                                 "AVG(bmi)", green, "", {})),
              makeLineChart(pages.weight, store.months(),
                            spec("DBChart6", "全ての挑戦回数の月別平均体脂肪率グラフ", "rcd_ym",
                                 "AVG(bfp)", green, "", {})));
    if (page && page->isAncestorOf(pages.routeRight)) {
        RecordChart* route = makeRouteChart(pages.routeRight, store.routeProgress());
        route->setGeometry(0, 37, 227, 630);
    }
}
