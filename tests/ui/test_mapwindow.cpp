// The map page as the user meets it: the walker where the kilometres put it between the two
// points around it, the text that says so, zoom and pan by wheel, drag and keys, the route fitted
// again, the day each point was reached, and the picture saved from its menu.
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "support/fixtures.h"
#include "support/testwindow.h"
#include "views/routemapview.h"

namespace {
const QDateTime kNow(QDate(2026, 12, 16), QTime(20, 0));

// The shipped positions and the route's kilometres, read here on their own.
struct Point {
    QString name;
    double km;
    double lat;
    double lon;
};
std::vector<Point> shippedRoute() {
    QFile route(QStringLiteral(ZELTAMORA_DATA_DIR "/route.csv"));
    QFile table(QStringLiteral(ZELTAMORA_DATA_DIR "/route-coords.csv"));
    if (!route.open(QIODevice::ReadOnly) || !table.open(QIODevice::ReadOnly)) return {};
    const QStringList kms = QString::fromUtf8(route.readAll()).split('\n', Qt::SkipEmptyParts);
    const QStringList at = QString::fromUtf8(table.readAll()).split('\n', Qt::SkipEmptyParts);
    std::vector<Point> points;
    for (qsizetype i = 1; i < at.size(); ++i)
        points.push_back({at[i].section(',', 1, 1), kms[i].section(',', 3, 3).toDouble(),
                          at[i].section(',', 2, 2).toDouble(),
                          at[i].section(',', 3, 3).toDouble()});
    return points;
}

struct Window : TestWindow {
    Window() : TestWindow(kNow) { start(); }
    RouteMapView* map() {
        showPage("tabRouteMap");
        return find<RouteMapView>("routeMap");
    }
};
}  // namespace

class TestMapWindow : public QObject {
    Q_OBJECT
  private slots:
    // Steps of 70 cm: 10,000 are 7 km. Where the walker stands follows from the kilometres
    // alone: the start, between two points, a point itself, the goal.
    void theWalkerStandsWhereTheKilometresPutIt_data() {
        QTest::addColumn<int>("steps");
        QTest::newRow("nothing walked") << 0;
        QTest::newRow("7 km: before 東名川崎IC (7.6)") << 10000;
        QTest::newRow("13.3 km: on 横浜青葉IC") << 19000;
        QTest::newRow("280 km") << 400000;
        QTest::newRow("past the goal") << 800000;
    }
    void theWalkerStandsWhereTheKilometresPutIt() {
        QFETCH(int, steps);
        const std::vector<Point> route = shippedRoute();
        QCOMPARE(route.size(), std::size_t(69));
        Window w;
        if (steps > 0) w.registerDay(kNow.date().addDays(-1), QString::number(steps));
        QCOMPARE(w.prompter.errors, QStringList());
        RouteMapView* map = w.map();
        const double km = std::min(steps * 0.0007, 536.0);
        std::size_t next = 0;
        while (next < route.size() && route[next].km <= km + 1e-9) ++next;
        double lat = route.back().lat, lon = route.back().lon;
        if (next < route.size()) {
            const Point& a = route[next - 1];
            const Point& b = route[next];
            const double f = (km - a.km) / (b.km - a.km);
            lat = a.lat + (b.lat - a.lat) * f;
            lon = a.lon + (b.lon - a.lon) * f;
        }
        const QPointF walker = map->walk().walker;
        QVERIFY2(std::abs(walker.y() - lat) < 1e-9 && std::abs(walker.x() - lon) < 1e-9,
                 qPrintable(QStringLiteral("%1, %2 for %3, %4")
                                .arg(walker.y())
                                .arg(walker.x())
                                .arg(lat)
                                .arg(lon)));
        QCOMPARE(map->walk().passed, static_cast<int>(next));
        const QString said = w.find<QLabel>("mapPosition")->text();
        QCOMPARE(map->accessibleDescription(), said);
        QCOMPARE(map->accessibleName(), QStringLiteral("経路の地図"));
        QVERIFY2(said.contains(QStringLiteral("北緯 %1 度").arg(lat, 0, 'f', 4)), qPrintable(said));
        if (next >= route.size()) {
            QVERIFY(said.startsWith(QStringLiteral("現在地: ゴールの 西宮IC に到着")));
        } else {
            const QString between =
                QStringLiteral("%1 と %2 の間").arg(route[next - 1].name, route[next].name);
            QCOMPARE(said.contains(between), route[next - 1].km < km);
            QVERIFY(said.contains(
                QStringLiteral("次の地点 %1 まで").arg(w.find<QLineEdit>("edtNextStn")->text())));
        }
        // The window's next point and the goal are always named.
        map->repaint();
        QVERIFY(map->namedPlaces().contains(QStringLiteral("西宮IC")));
        QVERIFY(map->namedPlaces().contains(w.find<QLineEdit>("edtNextStn")->text()));
    }

    // The wheel zooms around the mouse, a drag moves the map with it, the keys do both, and the
    // button and Home fit the whole route again.
    void zoomAndPanAsTheHandMoves() {
        Window w;
        RouteMapView* map = w.map();
        const double fitted = map->pixelsPerDegree();
        // A point whose name does not fit is named under the mouse.
        map->repaint();
        for (const Point& p : shippedRoute()) {
            if (map->namedPlaces().contains(p.name)) continue;
            // Sent to the map itself: a moved cursor reaches it late on some systems.
            const QPointF over = map->toScreen({p.lon, p.lat});
            QMouseEvent move(QEvent::MouseMove, over, map->mapToGlobal(over), Qt::NoButton, {}, {});
            QApplication::sendEvent(map, &move);
            map->repaint();
            QVERIFY2(map->namedPlaces().contains(p.name), qPrintable(p.name));
            break;
        }
        const QPointF nagoya(136.9, 35.17);
        const QPoint under = map->toScreen(nagoya).toPoint();
        QWheelEvent wheel(under, map->mapToGlobal(under), {}, {0, 240}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(map, &wheel);
        QVERIFY(map->pixelsPerDegree() > fitted * 1.5);
        QVERIFY(QLineF(map->toScreen(nagoya), under).length() < 1);
        // A pinch on a touchpad: as much again, around the fingers.
        const double wheeled = map->pixelsPerDegree();
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(),
                                  2, under, under, map->mapToGlobal(QPointF(under)), 0.5, {});
        QApplication::sendEvent(map, &pinch);
        QCOMPARE(map->pixelsPerDegree(), wheeled * 1.5);
        QVERIFY(QLineF(map->toScreen(nagoya), under).length() < 1);

        const QPointF before = map->toScreen(nagoya);
        QTest::mousePress(map, Qt::LeftButton, {}, {300, 300});
        QTest::mouseMove(map, {340, 320});
        QTest::mouseMove(map, {380, 330});
        QTest::mouseRelease(map, Qt::LeftButton, {}, {380, 330});
        QVERIFY(QLineF(map->toScreen(nagoya), before + QPointF(80, 30)).length() < 1);

        map->setFocus();
        const double zoomed = map->pixelsPerDegree();
        QTest::keyClick(map, Qt::Key_Plus);
        QVERIFY(map->pixelsPerDegree() > zoomed);
        const QPointF keyed = map->toScreen(nagoya);
        QTest::keyClick(map, Qt::Key_Left);
        QVERIFY(map->toScreen(nagoya).x() > keyed.x());
        QTest::keyClick(map, Qt::Key_Home);
        QCOMPARE(map->pixelsPerDegree(), fitted);
        QTest::keyClick(map, Qt::Key_Plus);
        w.find<QPushButton>("mapFitRoute")->click();
        QCOMPARE(map->pixelsPerDegree(), fitted);
        // Fitted, every point of the route is on the map.
        for (const Point& p : shippedRoute())
            QVERIFY2(map->rect().contains(map->toScreen({p.lon, p.lat}).toPoint()),
                     qPrintable(p.name));
    }

    // The list says when each point was reached: the first day whose running total got there.
    void eachPointsDayInTheList() {
        Window w;
        w.registerDay(QDate(2026, 12, 1), "10000");  // 7 km
        w.registerDay(QDate(2026, 12, 2), "10000");  // 14 km: past 東名川崎IC and 横浜青葉IC
        w.map();
        auto* list = w.find<QTableWidget>("mapReached");
        QCOMPARE(list->rowCount(), 69);
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("2026/12/01"));
        QCOMPARE(list->item(1, 1)->text(), QStringLiteral("2026/12/02"));
        QCOMPARE(list->item(2, 1)->text(), QStringLiteral("2026/12/02"));
        QCOMPARE(list->item(3, 1)->text(), QString());
        // A registration while the page is on view moves the dates on with it.
        w.form->pages()->setCurrentWidget(w.find<QWidget>("tabInput"));
        w.registerDay(QDate(2026, 12, 3), "10000");  // 21 km: 横浜町田IC (19.7)
        w.map();
        QCOMPARE(list->item(3, 1)->text(), QStringLiteral("2026/12/03"));
    }

    // A route table that is not the shipped one (a point renamed in the file) is no route the
    // positions fit: the map says so and places nobody, and the rest of the window works.
    void aRouteThePositionsDoNotFitIsSaid() {
        TestWindow w(kNow, R"(UPDATE "qvzelta" SET stn_name='どこか' WHERE stn_number=3)");
        w.start();
        w.showPage("tabRouteMap");
        auto* problem = w.find<QLabel>("mapProblem");
        QVERIFY(problem->isVisible());
        QVERIFY2(problem->text().contains(QStringLiteral("横浜青葉IC")) ||
                     problem->text().contains(QStringLiteral("どこか")),
                 qPrintable(problem->text()));
        QVERIFY(w.find<QLabel>("mapPosition")->text().isEmpty());
        QCOMPARE(w.prompter.errors, QStringList());
    }

    // 右クリック → 画像として保存…: the map as a PNG picture, offered a name of today, the
    // user's alone; a path among the program's files is refused and nothing is written.
    void savedAsAPictureFromItsMenu() {
        Window w;
        TestFolder elsewhere;
        w.imagePath = QDir(elsewhere.path()).filePath(QStringLiteral("map.png"));
        RouteMapView* map = w.map();
        auto chooseSave = [map] {
            QTimer::singleShot(0, map, [] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            });
            QContextMenuEvent open(QContextMenuEvent::Mouse, {200, 200},
                                   map->mapToGlobal(QPoint(200, 200)));
            QApplication::sendEvent(map, &open);
        };
        chooseSave();
        QCOMPARE(w.offeredImageNames, QStringList{QStringLiteral("経路地図_20261216.png")});
        QImageReader reader(*w.imagePath);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), map->size() * map->devicePixelRatioF());
        COMPARE_MODE(*w.imagePath, 0600);

        w.imagePath = w.db();
        const QByteArray records = fileBytes(w.db());
        chooseSave();
        QCOMPARE(fileBytes(w.db()), records);
        QCOMPARE(w.prompter.errors.size(), 1);
    }
};

QTEST_MAIN(TestMapWindow)
#include "test_mapwindow.moc"
