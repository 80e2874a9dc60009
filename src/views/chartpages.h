#pragma once

class QWidget;
class RecordStore;

struct ChartPages {
    QWidget* footstep = nullptr;    // 歩数グラフ
    QWidget* rate = nullptr;        // 達成率グラフ
    QWidget* weight = nullptr;      // BMIグラフ
    QWidget* routeRight = nullptr;  // right-hand panel of the route page
};

// Creates the charts that lie on the tab page (two line charts on each chart page, the route
// chart on the route page), each bound to its query. Made when the page first comes on view.
void attachCharts(const ChartPages& pages, RecordStore& store, const QWidget* page);
