#pragma once

#include <QSize>
#include <vector>

#include "ui/dataentry/datapage.h"
#include "views/chartpages.h"
#include "views/recordgrids.h"

class QPushButton;
class QScrollArea;
class QTabWidget;
class QWidget;

// The window's twelve pages in their order (the original eleven, then データ管理), with what the
// handlers need of them. A page is added here; its contents come from the builders of app/datapage
// and views/.
struct MainPages {
    // The pages keep the size their controls were placed for: centred in a larger window, with
    // scroll bars in a smaller one.
    static constexpr QSize kSize{1004, 703};
    QScrollArea* frame = nullptr;
    QTabWidget* tabs = nullptr;
    DataPage data;
    RouteArea route;
    GridPages grids;
    ChartPages charts;
    QWidget* guide = nullptr;             // its texts are built when it first comes on view
    QWidget* dataManagement = nullptr;    // backups and restore, built when first on view
    QWidget* map = nullptr;               // the route on the map, built when first on view
    QPushButton* exportButton = nullptr;  // Button11
    QPushButton* reportButton = nullptr;  // Button12
    QPushButton* healthReportButton = nullptr;
    std::vector<QPushButton*> exitButtons;  // one per page, all running the one exit procedure
};

MainPages buildMainPages(QWidget* window);
