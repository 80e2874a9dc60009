#include "views/recordgrids.h"

#include <QTableView>

#include "store/recordstore.h"
#include "views/binding.h"
#include "views/grids.h"

namespace {
GridColumn col(const char* field, const char* title, int width, Qt::Alignment a = {}) {
    return {QString::fromLatin1(field), QString::fromUtf8(title), width, a};
}

std::vector<GridColumn> dayColumns(bool rightAlignedNumbers) {
    const Qt::Alignment numbers = rightAlignedNumbers ? Qt::AlignRight : Qt::Alignment();
    return {col("cha_count", "挑戦回数", 75, Qt::AlignHCenter),
            col("rcd_date", "歩行日", 112, Qt::AlignHCenter),
            col("rcd_youbi", "曜日", 44, Qt::AlignHCenter),
            col("rcd_footstep", "歩数(歩)", 97, numbers),
            col("rcd_km", "距離(km)", 80, numbers),
            col("diary", "メモ", 527)};
}

// Where each grid goes and what it shows.
struct GridPlan {
    QWidget* place;
    QTableView* RecordGrids::*grid;
    const char* name;
    QRect rect;
    QueryResult& source;
    std::vector<GridColumn> columns;
    GridInput input;
    bool centredTitles = false;
};

std::vector<GridPlan> gridPlans(const GridPages& pages, RecordStore& store) {
    return {
        {pages.history,
         &RecordGrids::dbgWalkRecord,
         "dbgWalkRecord",
         QRect(0, 56, 993, 609),
         store.history(),
         {col("cha_count", "挑戦回数", 69, Qt::AlignHCenter),
          col("rcd_date", "歩行日", 101, Qt::AlignHCenter),
          col("rcd_youbi", "曜日", 38, Qt::AlignHCenter), col("rcd_footstep", "歩数(歩)", 85),
          col("rcd_km", "距離(km)", 74), col("rcd_weight", "体重(kg)", 66),
          col("bmi", "BMI(%)", 60), col("bfp", "体脂肪率(%)", 97), col("diary", "メモ", 478)},
         GridInput::ResizeAndMove},
        {pages.routeArea,
         &RecordGrids::dbgRailRoad,
         "dbgRailRoad",
         QRect(0, 80, 763, 588),
         store.route(),
         {col("stn_number", "番号", 36), col("stn_name", "地点", 129), col("stn_read", "よみ", 123),
          col("distance", "起点から", 81), col("during_distance", "前地点から", 80),
          col("prefecture", "都道府県", 73), col("stn_address", "住所", 225)},
         GridInput::None},
        {pages.best, &RecordGrids::dbgFootstepBest, "dbgFootstepBest", QRect(0, 40, 977, 626),
         store.bestDays(), dayColumns(false), GridInput::ResizeAndMove},
        {pages.worst, &RecordGrids::DBGrid1, "DBGrid1", QRect(0, 40, 977, 626), store.worstDays(),
         dayColumns(true), GridInput::ResizeAndMove},
        {pages.challenges,
         &RecordGrids::dbgChallengeRecord,
         "dbgChallengeRecord",
         QRect(3, 68, 974, 601),
         store.challenges(),
         {col("cha_count", "挑戦回数", 76, Qt::AlignHCenter),
          col("MIN(rcd_date)", "開始日", 127, Qt::AlignHCenter),
          col("MAX(rcd_date)", "終了日", 139, Qt::AlignHCenter),
          col("SUM(rcd_footstep)", "歩数（歩）", 125), col("SUM(rcd_km)", "歩行距離（km）", 118),
          col("AVG(rcd_weight)", "平均体重（kg）", 104), col("AVG(bmi)", "平均BMI（%）", 96),
          col("AVG(bfp)", "平均体脂肪率（%）", 134)},
         GridInput::ResizeAndMove},
        {pages.usageLog,
         &RecordGrids::dbgProgSDateTime,
         "dbgProgSDateTime",
         QRect(436, 94, 560, 539),
         store.usageLog(),
         {col("start_date_time", "プログラム起動日時", 199, Qt::AlignHCenter),
          col("end_date_time", "プログラム終了時間", 192, Qt::AlignHCenter),
          col("input_time", "入力時間", 129, Qt::AlignHCenter)},
         GridInput::Fixed,
         true},
    };
}

// True when the grid's own parent is the tab page or lies on it.
bool lies(const QWidget* place, const QWidget* page) {
    return place && page && (place == page || page->isAncestorOf(place));
}
}  // namespace

void awaitRecordGrids(const GridPages& pages, RecordStore& store) {
    for (const GridPlan& plan : gridPlans(pages, store)) addVisibleViewer(plan.source, plan.place);
}

void attachRecordGrids(const GridPages& pages, RecordStore& store, const QWidget* page,
                       RecordGrids& grids) {
    for (GridPlan& plan : gridPlans(pages, store)) {
        if (lies(plan.place, page))
            grids.*plan.grid =
                makeGrid(plan.place, QString::fromLatin1(plan.name), plan.rect, plan.source,
                         std::move(plan.columns), plan.input, plan.centredTitles);
    }
}
