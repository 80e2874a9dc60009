#pragma once

class QTableView;
class QWidget;
class RecordStore;

// The pages that carry the record grids.
struct GridPages {
    QWidget* history = nullptr;
    QWidget* routeArea = nullptr;
    QWidget* best = nullptr;
    QWidget* worst = nullptr;
    QWidget* challenges = nullptr;
    QWidget* usageLog = nullptr;
};

struct RecordGrids {
    QTableView* dbgWalkRecord = nullptr;
    QTableView* dbgRailRoad = nullptr;
    QTableView* dbgFootstepBest = nullptr;
    QTableView* DBGrid1 = nullptr;
    QTableView* dbgChallengeRecord = nullptr;
    QTableView* dbgProgSDateTime = nullptr;
};

// Until a page's grids are made, the page stands for them, so their sources wait while it is
// hidden. Called once, before any grid is made.
void awaitRecordGrids(const GridPages& pages, RecordStore& store);
// Creates the grids that lie on the tab page, each bound to its query or table, into `grids`.
// A page's grids are made when it first comes on view, so a start builds none it does not show.
void attachRecordGrids(const GridPages& pages, RecordStore& store, const QWidget* page,
                       RecordGrids& grids);
