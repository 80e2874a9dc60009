/*
 * Builds the tabbed pages of the main window and returns pointers to them in one MainPages value.
 * addPage makes the pages in tab order and places the exit button on those that name one. The
 * input and route pages get their contents from buildDataPage and buildRouteArea, while others are
 * handed back as mostly bare containers. Qt's parent chain from the window owns the widgets, so
 * the returned value only points at them.
 */
#include "ui/window/mainpages.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>

#include "views/controls.h"
#include "views/fitting.h"

namespace {
QPushButton* exitButton(QWidget* parent, const QString& name, int left, MainPages& pages) {
    auto* exit = new QPushButton(QStringLiteral("プログラム終了(&E)"), parent);
    exit->setObjectName(name);
    exit->setGeometry(left, 5, 141, 26);
    // One button is entered per page, in the order of the tabs, so exitButtons[i] belongs to tab
    // i: Button10 is 0, Button8 is 1, Button9 is 2. Adding or moving a page has to keep both
    // orders in step.
    pages.exitButtons.push_back(exit);
    return exit;
}

// A page with its exit button in the top right corner, where every page but the first two has it.
QWidget* addPage(MainPages& pages, const QString& name, const QString& caption,
                 const QString& exitName = {}) {
    auto* page = new QWidget(pages.tabs);
    page->setObjectName(name);
    pages.tabs->addTab(page, caption);
    // The button ends at 855 + 141 = 996, 8 pixels short of the right edge of a page 1004 wide.
    if (!exitName.isEmpty()) exitButton(page, exitName, 855, pages);
    return page;
}

}  // namespace

MainPages buildMainPages(QWidget* window) {
    MainPages p;
    p.frame = new QScrollArea(window);
    p.frame->setObjectName(QStringLiteral("sbxPages"));
    p.frame->setFrameShape(QFrame::NoFrame);
    p.frame->setAlignment(Qt::AlignCenter);
    p.tabs = new QTabWidget(p.frame);
    p.tabs->setObjectName(QStringLiteral("PageControl1"));
    // The pages keep this size whatever the window does: a smaller window scrolls the frame, a
    // larger one shows them centred.
    p.tabs->setFixedSize(MainPages::kSize);
    // On the tab bar alone: a style sheet on the pages would restyle every control on them.
    p.tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 3px; }"));

    QWidget* input = addPage(p, QStringLiteral("tabInput"), QStringLiteral("データ登録"));
    input->resize(1004, 673);
    p.data = buildDataPage(input);
    // This button comes from buildDataPage rather than exitButton, so it is entered by hand,
    // before the next addPage, to stay first in the list.
    p.exitButtons.push_back(p.data.Button10);

    p.grids.history = addPage(p, QStringLiteral("tabWalkRecord"), QStringLiteral("データ履歴"),
                              QStringLiteral("Button8"));
    p.exportButton = namedButton(p.grids.history, QStringLiteral("Button11"),
                                 QStringLiteral("CSV出力(&C)"), {27, 10, 185, 36});
    p.reportButton = namedButton(p.grids.history, QStringLiteral("Button12"),
                                 QStringLiteral("プレビューと印刷(&P)"), {248, 10, 233, 36});
    // Beside the two outputs, in the free stretch before the exit button.
    p.healthReportButton = namedButton(p.grids.history, QStringLiteral("healthReportButton"),
                                       QStringLiteral("健康レポート…"), {517, 10, 185, 36});

    QWidget* railroad = addPage(p, QStringLiteral("tabRailroad"), QStringLiteral("歩行Navi"));
    p.route = buildRouteArea(railroad);
    makeDisplayOnly(p.route.Panel7);  // also when no database opens
    // The same panel is reached through both route and grids, so a change made through one shows
    // in the other.
    p.grids.routeArea = p.route.Panel7;
    auto* routeRight = new QWidget(railroad);
    routeRight->setObjectName(QStringLiteral("Panel8"));
    routeRight->setGeometry(769, 0, 235, 673);
    // Left is counted from routeRight: 769 + 86 = 855, the same place on the page as the buttons
    // addPage sets.
    exitButton(routeRight, QStringLiteral("Button9"), 86, p);
    p.charts.routeRight = routeRight;

    p.charts.footstep = addPage(p, QStringLiteral("tabFootstepChart"), QStringLiteral("歩数グラフ"),
                                QStringLiteral("Button7"));
    p.charts.rate = addPage(p, QStringLiteral("tabDistanceChart"), QStringLiteral("達成率グラフ"),
                            QStringLiteral("Button6"));
    p.charts.weight = addPage(p, QStringLiteral("tabWeightChart"), QStringLiteral("BMIグラフ"),
                              QStringLiteral("Button5"));
    p.grids.best = addPage(p, QStringLiteral("tabFootstepBest"), QStringLiteral("歩数ベスト"),
                           QStringLiteral("Button4"));
    p.grids.worst = addPage(p, QStringLiteral("tabFootstepWorst"), QStringLiteral("歩数ワースト"),
                            QStringLiteral("Button3"));
    p.grids.challenges = addPage(p, QStringLiteral("tabChallengRecord"), QStringLiteral("挑戦記録"),
                                 QStringLiteral("Button2"));
    p.grids.usageLog = addPage(p, QStringLiteral("tabProgSCount"), QStringLiteral("利用記録"),
                               QStringLiteral("Button26"));
    auto* note = new QLabel(p.grids.usageLog);
    note->setObjectName(QStringLiteral("lblUsageNote"));
    setPhrasedText(note, {QStringLiteral("各画面の［プログラム終了］ボタンで終了すると"),
                          QStringLiteral("プログラム終了時間と入力時間が記録されます。")});
    note->setFont(pixelFont(16, true));
    note->setStyleSheet(QStringLiteral("color: red;"));
    // Ends at 356 + 635 = 991 and 630 + 42 = 672, just inside a page of 1004 by 673.
    note->setGeometry(356, 630, 635, 42);

    p.guide = addPage(p, QStringLiteral("tabUserGuide"), QStringLiteral("使用方法"),
                      QStringLiteral("Button1"));
    p.dataManagement = addPage(p, QStringLiteral("tabDataManage"), QStringLiteral("データ管理"),
                               QStringLiteral("Button27"));
    p.map = addPage(p, QStringLiteral("tabRouteMap"), QStringLiteral("地図"),
                    QStringLiteral("btnMapExit"));
    p.tabs->setCurrentIndex(0);
    p.frame->setWidget(p.tabs);  // once whole: the frame takes its size as it then is
    return p;
}
