#include "views/recordgrids.h"

#include <QTableView>

#include "store/querycolumns.h"
#include "store/recordstore.h"
#include "views/binding.h"
#include "views/grids.h"

namespace {
GridColumn col(const QString& field, const char* title, int width, Qt::Alignment a = {}) {
    return {field, QString::fromUtf8(title), width, a};
}

using W = columns::WalkRecord;
using C = columns::Challenge;
using R = columns::Route;
using U = columns::UsageLog;
template <typename Column>
GridColumn col(Column field, const char* title, int width, Qt::Alignment a = {}) {
    return col(columnName(field), title, width, a);
}

std::vector<GridColumn> dayColumns(bool rightAlignedNumbers) {
    const Qt::Alignment numbers = rightAlignedNumbers ? Qt::AlignRight : Qt::Alignment();
    return {col(W::Challenge, "挑戦回数", 75, Qt::AlignHCenter),
            col(W::Date, "歩行日", 112, Qt::AlignHCenter),
            col(W::Weekday, "曜日", 44, Qt::AlignHCenter),
            col(W::Steps, "歩数(歩)", 97, numbers),
            col(W::Km, "距離(km)", 80, numbers),
            col(W::Memo, "メモ", 527)};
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
         {col(W::Challenge, "挑戦回数", 69, Qt::AlignHCenter),
          col(W::Date, "歩行日", 101, Qt::AlignHCenter),
          col(W::Weekday, "曜日", 38, Qt::AlignHCenter), col(W::Steps, "歩数(歩)", 85),
          col(W::Km, "距離(km)", 74), col(W::Weight, "体重(kg)", 66), col(W::Bmi, "BMI(%)", 60),
          col(W::BodyFat, "体脂肪率(%)", 97), col(W::Memo, "メモ", 478)},
         GridInput::ResizeAndMove},
        {pages.routeArea,
         &RecordGrids::dbgRailRoad,
         "dbgRailRoad",
         QRect(0, 80, 763, 588),
         store.route(),
         {col(R::Number, "番号", 36), col(R::Name, "地点", 129), col(R::Reading, "よみ", 123),
          col(R::Distance, "起点から", 81), col(R::FromPrevious, "前地点から", 80),
          col(R::Prefecture, "都道府県", 73), col(R::Address, "住所", 225)},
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
         {col(C::Challenge, "挑戦回数", 76, Qt::AlignHCenter),
          col(C::First, "開始日", 127, Qt::AlignHCenter),
          col(C::Last, "終了日", 139, Qt::AlignHCenter), col(C::Steps, "歩数（歩）", 125),
          col(C::Km, "歩行距離（km）", 118), col(C::Weight, "平均体重（kg）", 104),
          col(C::Bmi, "平均BMI（%）", 96), col(C::BodyFat, "平均体脂肪率（%）", 134)},
         GridInput::ResizeAndMove},
        {pages.usageLog,
         &RecordGrids::dbgProgSDateTime,
         "dbgProgSDateTime",
         QRect(436, 94, 560, 539),
         store.usageLog(),
         {col(U::Start, "プログラム起動日時", 199, Qt::AlignHCenter),
          col(U::End, "プログラム終了時間", 192, Qt::AlignHCenter),
          col(U::InputTime, "入力時間", 129, Qt::AlignHCenter)},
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
