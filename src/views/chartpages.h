#pragma once

class QWidget;
class RecordStore;

struct ChartPages {
    QWidget* footstep = nullptr;    // 歩数グラフ
    QWidget* rate = nullptr;        // 達成率グラフ
    QWidget* weight = nullptr;      // BMIグラフ
    QWidget* routeRight = nullptr;  // right-hand panel of the route page
};

// Until a page's charts are made, the page stands for them, so their sources wait while it is
// hidden. Called once, before any chart is made.
void awaitCharts(const ChartPages& pages, RecordStore& store);
// Creates the charts that lie on the tab page (two line charts on each chart page, the route
// chart on the route page), each bound to its query. Made when the page first comes on view.
void attachCharts(const ChartPages& pages, RecordStore& store, const QWidget* page);
