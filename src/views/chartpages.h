#pragma once

class QWidget;
class RecordStore;

struct ChartPages {
    QWidget* footstep = nullptr;    // 歩数グラフ
    QWidget* rate = nullptr;        // 達成率グラフ
    QWidget* weight = nullptr;      // BMIグラフ
    QWidget* routeRight = nullptr;  // right-hand panel of the route page
};

// Creates the six line charts and the route chart, each bound to its query.
void attachCharts(const ChartPages& pages, RecordStore& store);
