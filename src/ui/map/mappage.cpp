/*
 * Draws the walking route on a map page with the walker's position and lists the day each route
 * point was reached. build makes the widgets once and ends in reload, which reads the route from
 * the store, pairs it with coordinates from the resources and refills the challenge list. show
 * keeps the latest walk even before build, so reload can draw it later. The results go out through
 * showWalk for the map and showReachDates for the table, which puts off its store read while the
 * table is hidden.
 */
#include "ui/map/mappage.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "core/apperror.h"
#include "store/recordstore.h"
#include "views/controls.h"
#include "views/fitting.h"
#include "views/routemapview.h"

namespace {
constexpr qint64 kMostDataBytes = 4 * 1024 * 1024;

// Empty both when the resource cannot be opened and when it holds nothing. A file over 4 MiB is
// cut there without notice, and the parser gets the first part.
QByteArray shipped(const QString& name) {
    QFile file(QStringLiteral(":/map/") + name);
    return file.open(QIODevice::ReadOnly) ? file.read(kMostDataBytes) : QByteArray();
}
}  // namespace

void MapPage::build(QWidget* tab, RecordStore& store, Services services) {
    // Borrowed, not owned: the store must outlive every later reload and date read.
    store_ = &store;
    map_ = new RouteMapView(tab);
    map_->setObjectName(QStringLiteral("routeMap"));
    map_->setGeometry(4, 4, 744, 668);
    map_->chooseImageFile = std::move(services.chooseImageFile);
    map_->tellFailure = std::move(services.tellFailure);
    map_->setCoast(parseCoast(shipped(QStringLiteral("map-coast.txt"))));

    auto* fit = new QPushButton(QStringLiteral("ルート全体を表示(&F)"), tab);
    fit->setObjectName(QStringLiteral("mapFitRoute"));
    fit->setGeometry(756, 40, 240, 30);
    QObject::connect(fit, &QPushButton::clicked, map_, &RouteMapView::fitRoute);

    position_ = new QLabel(tab);
    position_->setObjectName(QStringLiteral("mapPosition"));
    position_->setFont(pixelFont(14, false));
    position_->setWordWrap(true);
    position_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    position_->setGeometry(756, 78, 240, 96);

    auto* listName = new QLabel(QStringLiteral("地点に着いた日"), tab);
    listName->setObjectName(QStringLiteral("mapReachedName"));
    listName->setFont(pixelFont(14, true));
    listName->setGeometry(756, 180, 120, 26);
    challenges_ = new QComboBox(tab);
    challenges_->setObjectName(QStringLiteral("mapChallenge"));
    challenges_->setGeometry(876, 180, 120, 26);
    QObject::connect(challenges_, &QComboBox::currentIndexChanged, tab,
                     [this] { showReachDates(); });

    reached_ = new QTableWidget(0, 2, tab);
    reached_->setObjectName(QStringLiteral("mapReached"));
    reached_->setHorizontalHeader(new WholeTitleHeader(reached_));
    reached_->setHorizontalHeaderLabels({QStringLiteral("地点"), QStringLiteral("着いた日")});
    reached_->verticalHeader()->hide();
    reached_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    reached_->setSelectionBehavior(QAbstractItemView::SelectRows);
    reached_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    reached_->setFont(pixelFont(13, false));
    reached_->setColumnWidth(1, 92);
    reached_->setGeometry(756, 212, 240, 460);

    problem_ = new QLabel(map_);
    problem_->setObjectName(QStringLiteral("mapProblem"));
    problem_->setWordWrap(true);
    problem_->setGeometry(16, 16, 700, 80);
    problem_->hide();
    // Children added to a tab already on view stay hidden until shown. Only direct children are
    // taken, so problem_, which sits on map_, remains hidden.
    for (QWidget* w : tab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->show();
    onEvent(tab, QEvent::Show, [this] {
        if (datesBehind_) showReachDates();
    });
    reload();
}

void MapPage::reload() {
    if (!map_) return;
    problem_->hide();
    try {
        route_ = store_->routePoints();
        positions_ = routemap::routePositions(
            QString::fromUtf8(shipped(QStringLiteral("route-coords.csv"))), route_);
    } catch (const AppError& e) {
        // No positions means no route and no walker. Old ones could be paired by index with the
        // wrong rows of route_.
        positions_.clear();
        problem_->setText(e.message() + QStringLiteral("。地図には経路を描けません。"));
        problem_->show();
    }
    std::vector<MapPlace> places;
    for (std::size_t i = 0; i < positions_.size(); ++i)
        places.push_back({route_[i].name, QPointF(positions_[i].lon, positions_[i].lat)});
    map_->setRoute(std::move(places));

    const int current = walk_ ? walk_->challenge : 0;
    // Refilling would fire currentIndexChanged and read the dates for passing selections; they are
    // read once, at the end.
    const QSignalBlocker quiet(challenges_);
    const int chosen = challenges_->currentData().toInt();
    challenges_->clear();
    // Newest first: challenge 3 gives 3 (marked as current), 2, 1. Without a walk current is 0,
    // and the list holds an unmarked 1.
    for (int n = std::max(current, 1); n >= 1; --n)
        challenges_->addItem(n == current ? QStringLiteral("第%1回（現在）").arg(n)
                                          : QStringLiteral("第%1回").arg(n),
                             n);
    // A challenge picked earlier stays picked after the refill; if it is gone, or nothing was
    // picked yet (0), the top row is taken.
    const int again = challenges_->findData(chosen);
    challenges_->setCurrentIndex(again >= 0 ? again : 0);
    showWalk();
    showReachDates();
}

void MapPage::show(const progress::Progress& p, int challenge, const forecast::Forecast& f) {
    // Compared before walk_ is overwritten; a new challenge needs a new entry in the list, so it
    // takes the full reload.
    const bool newChallenge = !walk_ || walk_->challenge != challenge;
    walk_ = Walk{p, challenge, f};
    if (!map_) return;
    if (newChallenge) {
        reload();
        return;
    }
    showWalk();
    showReachDates();
}

void MapPage::showWalk() {
    if (!walk_ || positions_.empty()) {
        map_->setWalk({});
        position_->clear();
        return;
    }
    const progress::Progress& p = walk_->progress;
    const routemap::Position at = routemap::positionAt(route_, positions_, p.walkedKm);
    MapWalk walk;
    walk.walker = QPointF(at.at.lon, at.at.lat);
    walk.passed = at.passed;
    walk.next = p.goalReached ? -1 : p.nextRow;
    const forecast::Forecast& f = walk_->forecast;
    if (f.pace.known()) {
        walk.nextNote = QStringLiteral("到着予測 %1").arg(forecast::arrivalText(f.nextPoint));
        walk.goalNote = QStringLiteral("ゴール予測 %1").arg(forecast::arrivalText(f.goal));
    }
    // Set after the forecast, so that the arrival replaces the predicted date.
    if (p.goalReached) walk.goalNote = QStringLiteral("到着");
    map_->setWalk(walk);
    const QString said = routemap::positionText(route_, at, p.nextPoint, p.nextPointKm);
    position_->setText(said);
    map_->setAccessibleDescription(said);
}

void MapPage::showReachDates() {
    if (!map_) return;
    // Read when on view: a registration elsewhere costs nothing here.
    if (!reached_->isVisible()) {
        // Several changes while hidden thus cost one read, made by the Show handler from build.
        datesBehind_ = true;
        return;
    }
    datesBehind_ = false;
    const int challenge = challenges_->currentData().toInt();
    // Built from route_, so its dates line up with the table rows by index, as the loop below
    // relies on.
    routemap::ReachDates dates(route_);
    try {
        if (challenge > 0)
            store_->eachDayOfChallenge(
                challenge, [&](const QDate& day, Decimal4 km) { dates.addDay(day, km); });
    } catch (const AppError&) {
        // Kilometres beyond any sum: the points up to there keep their days.
    }
    reached_->setRowCount(static_cast<int>(route_.size()));
    for (std::size_t i = 0; i < route_.size(); ++i) {
        const auto& day = dates.dates()[i];
        auto* name = new QTableWidgetItem(route_[i].name);
        auto* when =
            new QTableWidgetItem(day ? day->toString(QStringLiteral("yyyy/MM/dd")) : QString());
        when->setTextAlignment(Qt::AlignCenter);
        // The table owns its items and deletes the cell's earlier one, so refills do not pile up.
        reached_->setItem(static_cast<int>(i), 0, name);
        reached_->setItem(static_cast<int>(i), 1, when);
    }
}
