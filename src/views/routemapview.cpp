/*
 * Draws a route map in projected coordinates, degrees with east-west narrowed by cosLat_, and
 * turns user input into changes of scale_ and centre_. setCoast, setRoute and setWalk store the
 * data; setRoute also sets the projection and asks for a fit, which waits for resizeEvent while
 * the widget has no size. Wheel, drag and pinch go through zoomBy or panBy, which hold the view
 * within bounds by keepInView and ask for a repaint. draw reads this state through view(), for the
 * screen and for saved pictures alike, and notes the names it writes in named_.
 */
#include "views/routemapview.h"

#include <QContextMenuEvent>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/outputfile.h"
#include "views/fitting.h"

namespace {
constexpr qsizetype kMostCoastBytes = 4 * 1024 * 1024;
constexpr double kMinScale = 40;      // pixels a degree: the region and more
constexpr double kMaxScale = 400000;  // about 4 pixels a metre
constexpr double kWidestView = 0.75;  // of the scale fitting the route: the coast ends beyond
constexpr double kWheelStep = 1.25;
const QColor kSea(0xdc, 0xea, 0xf2);
const QColor kLand(0xf4, 0xf0, 0xe4);
const QColor kShore(0xa7, 0xc0, 0xcf);
const QColor kLake(0xcd, 0xe2, 0xee);
const QColor kRoute(0x9a, 0x9a, 0x9a);
const QColor kWalked(0xd0, 0x32, 0x1e);
const QColor kWalker(0x1f, 0x5f, 0xc8);
const QString kCredit = QStringLiteral(
    "経路の位置: 「国土数値情報（高速道路時系列データ）」（国土交通省）を加工して作成　"
    "海岸線: GSHHG");

// Reads "138.5,35.1" as x 138.5, y 35.1. A missing comma, an empty longitude or a second comma
// gives nullopt, the last because "35.1,7" is no number.
std::optional<QPointF> pairOf(QByteArrayView text) {
    const qsizetype comma = text.indexOf(',');
    if (comma <= 0) return std::nullopt;
    bool xOk = false, yOk = false;
    const double x = text.first(comma).toDouble(&xOk);
    const double y = text.sliced(comma + 1).toDouble(&yOk);
    if (!xOk || !yOk || !(std::abs(x) <= 180) || !(std::abs(y) <= 90)) return std::nullopt;
    return QPointF(x, y);
}
}  // namespace

// A polygon cut to a rectangle, one side at a time (Sutherland–Hodgman): what lies outside
// becomes the rectangle's edge, so the fill inside is the same.
static QPolygonF clippedTo(const QPolygonF& polygon, const QRectF& box) {
    QPolygonF result = polygon;
    // One pass over the edges for one side of the box. Each pass works on the result of the pass
    // before; an empty polygon skips the loop, so the modulo below never divides by zero.
    auto side = [&result](auto inside, auto cross) {
        QPolygonF kept;
        kept.reserve(result.size() + 4);
        for (qsizetype i = 0; i < result.size(); ++i) {
            const QPointF a = result[i];
            const QPointF b = result[(i + 1) % result.size()];
            if (inside(a)) kept << a;
            // Called only when the two ends lie on different sides of the border, so they differ
            // in the coordinate that atX or atY divides by.
            if (inside(a) != inside(b)) kept << cross(a, b);
        }
        result = kept;
    };
    // The point of the edge at a given x: from (0,0) to (10,20) at x = 4 it is (4, 20 * 4 / 10) =
    // (4,8). atY does the same with the axes exchanged.
    auto atX = [](QPointF a, QPointF b, double x) {
        return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
    };
    auto atY = [](QPointF a, QPointF b, double y) {
        return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
    };
    const double l = box.left(), r = box.right(), t = box.top(), b = box.bottom();
    side([l](QPointF p) { return p.x() >= l; }, [&](QPointF p, QPointF q) { return atX(p, q, l); });
    side([r](QPointF p) { return p.x() <= r; }, [&](QPointF p, QPointF q) { return atX(p, q, r); });
    side([t](QPointF p) { return p.y() >= t; }, [&](QPointF p, QPointF q) { return atY(p, q, t); });
    side([b](QPointF p) { return p.y() <= b; }, [&](QPointF p, QPointF q) { return atY(p, q, b); });
    return result;
}

// A line cut to a rectangle, each stretch on its own (Liang–Barsky): a wide pen strokes only
// what can show.
static QPainterPath clippedLine(const QPolygonF& line, const QRectF& box) {
    QPainterPath path;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i], d = line[i + 1] - line[i];
        // The part of the stretch that shows, as fractions of d. With a = (0,5), d = (20,0) and a
        // box from (5,0) to (15,10), the left side raises from to -5 / -20 = 0.25 and the right
        // side lowers to to 15 / 20 = 0.75, which leaves (5,5) to (15,5).
        double from = 0, to = 1;
        const double p[] = {-d.x(), d.x(), -d.y(), d.y()};
        const double q[] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(),
                            box.bottom() - a.y()};
        bool shows = true;
        for (int k = 0; k < 4 && shows; ++k) {
            // The stretch runs parallel to this side, so there is no crossing to compute: it shows
            // only if it lies on the inner side or on the border.
            if (p[k] == 0) {
                // A negative p means the stretch enters across this side and bounds the start; a
                // positive one means it leaves and bounds the end.
                shows = q[k] >= 0;
            } else if (const double r = q[k] / p[k]; p[k] < 0) {
                from = std::max(from, r);
            } else {
                to = std::min(to, r);
            }
        }
        if (!shows || from > to) continue;
        const QPointF start = a + d * from, end = a + d * to;
        // A new subpath starts only after a gap. Stretches that meet stay joined, so the pen's
        // round joins apply at the route's corners.
        if (path.elementCount() == 0 || path.currentPosition() != start) path.moveTo(start);
        path.lineTo(end);
    }
    return path;
}

std::vector<CoastRing> parseCoast(const QByteArray& text) {
    std::vector<CoastRing> rings;
    if (text.size() > kMostCoastBytes) return rings;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        // Five fields are the kind, the level and three points, the fewest that make an area. The
        // level is not read.
        if (fields.size() < 5 || (fields[0] != "land" && fields[0] != "lake")) continue;
        CoastRing ring;
        ring.lake = fields[0] == "lake";
        bool whole = true;
        // Two spaces in a row make an empty field, which pairOf refuses, so such a line is dropped
        // as well.
        for (qsizetype i = 2; i < fields.size() && whole; ++i) {
            const auto point = pairOf(fields[i]);
            whole = point.has_value();
            if (point) ring.points.push_back(*point);
        }
        if (whole && ring.points.size() >= 3) rings.push_back(std::move(ring));
    }
    return rings;
}

RouteMapView::RouteMapView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);  // a point under the mouse is named
    setCursor(Qt::OpenHandCursor);
    grabGesture(Qt::PinchGesture);
}

QPointF RouteMapView::projected(QPointF lonLat) const {
    // Latitude grows upwards and widget y downwards, hence the minus. With cosLat_ 0.82, (100,35)
    // becomes (82,-35).
    return {lonLat.x() * cosLat_, -lonLat.y()};
}

// QTransform applies the last call first: a projected point is taken relative to centre_, scaled,
// then moved to the widget's middle. At scale 100 in an 800 by 600 widget, a point one unit right
// of centre_ lands at (500,300).
QTransform RouteMapView::view() const {
    QTransform t;
    t.translate(width() / 2.0, height() / 2.0);
    t.scale(scale_, scale_);
    t.translate(-centre_.x(), -centre_.y());
    return t;
}

QPointF RouteMapView::toScreen(QPointF lonLat) const { return view().map(projected(lonLat)); }

void RouteMapView::setCoast(std::vector<CoastRing> rings) {
    coast_ = std::move(rings);
    boxCoast();
    update();
}

// The boxes are in projected units, so they go stale when cosLat_ changes. That is why setRoute
// calls this too, and why the coast and the route may be set in either order.
void RouteMapView::boxCoast() {
    for (CoastRing& ring : coast_) {
        QPolygonF projectedRing;
        for (const QPointF& p : ring.points) projectedRing << projected(p);
        ring.box = projectedRing.boundingRect();
    }
}

void RouteMapView::setRoute(std::vector<MapPlace> places) {
    places_ = std::move(places);
    if (!places_.empty()) {
        double lat = 0;
        for (const MapPlace& p : places_) lat += p.lonLat.y();
        // The cosine of the route's mean latitude, about 0.82 at 35 degrees, gives both axes
        // nearly the same length per pixel there. An empty route keeps the former value, which
        // also avoids dividing by zero.
        cosLat_ = std::cos(lat / static_cast<double>(places_.size()) * M_PI / 180);
        boxCoast();
    }
    // A new route is to be fitted afresh. If the widget has no size yet, the flag stays false and
    // resizeEvent does the fit.
    fitted_ = false;
    if (width() > 0 && height() > 0) fitRoute();
    update();
}

void RouteMapView::setWalk(const MapWalk& walk) {
    walk_ = walk;
    update();
}

QRectF RouteMapView::routeBox() const {
    QRectF box;
    // The tiny size matters: a rectangle of no width and height is null, and the union would pass
    // over it.
    for (const MapPlace& p : places_) box |= QRectF(projected(p.lonLat), QSizeF(1e-9, 1e-9));
    return box;
}

void RouteMapView::keepInView() {
    // With fitScale_ 200 the lower bound is max(40, 150) = 150. Before the first fit fitScale_ is
    // 0, so kMinScale alone applies.
    scale_ = std::clamp(scale_, std::max(kMinScale, fitScale_ * kWidestView), kMaxScale);
    // The middle stays over the route's box: a drag never loses the route off the map.
    if (const QRectF box = routeBox(); !box.isEmpty())
        centre_ = QPointF(std::clamp(centre_.x(), box.left(), box.right()),
                          std::clamp(centre_.y(), box.top(), box.bottom()));
}

void RouteMapView::fitRoute() {
    const QRectF box = routeBox();
    if (box.isEmpty() || width() <= 0 || height() <= 0) return;
    centre_ = box.center();
    // The smaller ratio makes both directions fit, and 0.88 leaves the margin: a box of 2 by 1 in
    // an 800 by 600 widget gives min(400, 600) * 0.88 = 352.
    fitScale_ = std::min(width() / box.width(), height() / box.height()) * 0.88;
    scale_ = fitScale_;
    keepInView();
    fitted_ = true;
    update();
    emit viewChanged();
}

void RouteMapView::zoomBy(double factor, QPointF around) {
    // The projected point under around has to be taken before scale_ changes, as view() depends on
    // it.
    const QPointF fixed = view().inverted().map(around);
    scale_ *= factor;
    // Bounds the scale first, so that the centre below is computed with the scale really used.
    keepInView();
    // Puts the fixed point back under around. In a widget 800 wide with centre x 113 and scale
    // 100, pixel 500 is over 114; at scale 125 the new centre is 114 - 100 / 125 = 113.2. The
    // second keepInView may still shift it at the edge of the route's box.
    centre_ = fixed - (around - QPointF(width() / 2.0, height() / 2.0)) / scale_;
    keepInView();
    update();
    emit viewChanged();
}

void RouteMapView::panBy(QPointF pixels) {
    // The centre moves against the drag so that the map follows the pointer: 50 pixels to the
    // right at scale 100 lower centre x by 0.5.
    centre_ -= pixels / scale_;
    keepInView();
    update();
    emit viewChanged();
}

int RouteMapView::placeNear(QPointF pixel) const {
    int nearest = -1;
    // Measured on the screen, so the reach is the same at every zoom. A distance of 10 or more
    // finds nothing and gives -1; of equal distances the earlier point wins.
    double best = 10;  // pixels
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const double d = QLineF(toScreen(places_[i].lonLat), pixel).length();
        if (d < best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

void RouteMapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Once a fit has succeeded, resizing keeps the zoom and centre the user has chosen.
    if (!fitted_) fitRoute();
}

void RouteMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw(painter);
}

QImage RouteMapView::image() const {
    const double ratio = devicePixelRatioF();
    // The picture has device pixels, but draw works in widget pixels; the ratio set below lets the
    // painter convert. A widget of 800 by 600 at ratio 2 gives 1600 by 1200.
    QImage picture(size() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    QPainter painter(&picture);
    draw(painter);
    return picture;
}

std::optional<QString> RouteMapView::saveImage(const QString& path) const {
    OutputFile file(path);
    // The order is open, write, commit, and a failure at any step returns before the next. The
    // file's own error code is preferred, with EIO standing in when only the PNG writer reports
    // failure.
    if (const int why = file.open(); why != 0) return outputFailureText(path, why);
    if (!image().save(&file, "PNG") || file.writeFailure() != 0)
        return outputFailureText(path, file.writeFailure() != 0 ? file.writeFailure() : EIO);
    if (const int why = file.commit(); why != 0) return outputFailureText(path, why);
    return std::nullopt;
}

void RouteMapView::draw(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, width(), height()), kSea);
    // The coast clipped to a little more than the widget: at a close zoom a ring spans millions
    // of pixels, which the painter would otherwise walk whole. The clip's own edges lie outside.
    const QRectF shown = QRectF(rect()).adjusted(-8, -8, 8, 8);
    const QTransform toWidget = view();
    for (const CoastRing& ring : coast_) {
        // Rings off view are dropped by their stored box, before any of their points is mapped.
        if (!toWidget.mapRect(ring.box).intersects(shown)) continue;
        QPolygonF polygon;
        polygon.reserve(static_cast<qsizetype>(ring.points.size()));
        for (const QPointF& p : ring.points) polygon << toWidget.map(projected(p));
        polygon = clippedTo(polygon, shown);
        if (polygon.size() < 3) continue;
        // Filled without smoothing, which at twice the pixels took a frame, then edged with a
        // smoothed hairline over the steps.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ring.lake ? kLake : kLand);
        painter.drawPolygon(polygon);
        // One device pixel wide: a wider smoothed pen goes through the stroker, which at twice
        // the pixels took a frame.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(kShore, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(polygon);
    }

    // Same order and indexes as places_, so the lines, dots and names below share one mapping.
    std::vector<QPointF> at;
    at.reserve(places_.size());
    for (const MapPlace& p : places_) at.push_back(toScreen(p.lonLat));
    if (!at.empty()) {
        painter.setPen(QPen(kRoute, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(clippedLine(QPolygonF(QList<QPointF>(at.begin(), at.end())), shown));
        // The walk is set apart from the route and may count more points than it has, so the count
        // is bounded before it is used as an index.
        const int passed = std::clamp(walk_.passed, 0, static_cast<int>(at.size()));
        if (passed > 0) {
            QPolygonF walked;
            for (int i = 0; i < passed; ++i) walked << at[static_cast<std::size_t>(i)];
            // The walked line ends at the walker, not at the last point reached: with passed 2 it
            // runs through points 0 and 1 and on to the walker.
            walked << toScreen(walk_.walker);
            painter.setPen(QPen(kWalked, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(clippedLine(walked, shown));
        }
        for (std::size_t i = 0; i < at.size(); ++i) {
            const bool reached = static_cast<int>(i) < passed;
            painter.setPen(QPen(reached ? kWalked : kRoute, 1.5));
            painter.setBrush(reached ? kWalked : QColor(Qt::white));
            // The start and the goal get larger dots.
            const double radius = i + 1 == at.size() || i == 0 ? 5.5 : 3.5;
            painter.drawEllipse(at[i], radius, radius);
        }
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(kWalker);
        painter.drawEllipse(toScreen(walk_.walker), 7, 7);
    }

    // Names where they fit: the point under the mouse, the next point and the goal first
    // (always), then the others in route order while they do not overlap.
    named_.clear();
    QFont font = pixelFont(12, false);
    QFont bold = pixelFont(12, true);
    std::vector<QRectF> taken;
    const QFontMetricsF metrics(bold);
    // Calls come in order of priority, and the first to write a name keeps it, since a later call
    // with the same name returns early. A forced name skips the overlap test but still enters
    // taken, so later optional names give way to it.
    auto name = [&](int i, const QString& note, bool always) {
        // hovered_ and walk_.next can be -1, and an index kept from a longer route can lie past
        // the end.
        if (i < 0 || i >= static_cast<int>(at.size())) return;
        const QString& place = places_[static_cast<std::size_t>(i)].name;
        if (named_.contains(place)) return;
        const QString text = note.isEmpty() ? place : place + QStringLiteral("　") + note;
        // The bold metrics serve for both weights, so the box does not depend on the font chosen
        // later.
        QRectF box(QPointF(), metrics.size(0, text) + QSizeF(6, 2));
        box.moveBottomLeft(at[static_cast<std::size_t>(i)] + QPointF(7, -3));
        // Flips the box to the left of its point at the right edge: with width 800, a point at 780
        // and a box of 60, the right end would be 847, so it moves to 773.
        if (box.right() > width()) box.moveRight(at[static_cast<std::size_t>(i)].x() - 7);
        if (!always && (!rect().contains(box.toRect()) ||
                        std::any_of(taken.begin(), taken.end(),
                                    [&](const QRectF& t) { return t.intersects(box); })))
            return;
        taken.push_back(box);
        named_ << place;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 210));
        painter.drawRoundedRect(box, 3, 3);
        painter.setFont(always ? bold : font);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, text);
    };
    // Without a route this is -1, and the calls below return at the range check.
    const int last = static_cast<int>(at.size()) - 1;
    name(hovered_, {}, true);
    name(walk_.next, walk_.nextNote, true);
    name(last, walk_.goalNote, true);
    name(0, {}, false);
    for (int i = 1; i < last; ++i) name(i, {}, false);

    // The sources, as their terms ask, on every picture of the map.
    painter.setFont(pixelFont(11, false));
    const QFontMetricsF small(painter.font());
    QRectF credit(QPointF(), small.size(0, kCredit) + QSizeF(8, 4));
    credit.moveBottomLeft(QPointF(4, height() - 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawRect(credit);
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(credit, Qt::AlignCenter, kCredit);
}

void RouteMapView::wheelEvent(QWheelEvent* event) {
    // A usual wheel notch is 120 units, so two notches zoom by 1.25 squared, 1.5625, and finer
    // wheels give fractions of a step. Purely sideways scrolling does not zoom.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) zoomBy(std::pow(kWheelStep, steps), event->position());
    event->accept();
}

void RouteMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragFrom_ = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
    QWidget::mousePressEvent(event);
}

void RouteMapView::mouseMoveEvent(QMouseEvent* event) {
    if (dragFrom_ && (event->buttons() & Qt::LeftButton)) {
        panBy(event->position() - *dragFrom_);
        // Moving the start along makes each event pan only by what is new; otherwise earlier
        // movement would be counted again.
        dragFrom_ = event->position();
        return;
    }
    const int near = placeNear(event->position());
    // Repaints only when the named point changes, not on every movement of the mouse.
    if (near != hovered_) {
        hovered_ = near;
        update();
    }
}

void RouteMapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragFrom_.reset();
        setCursor(Qt::OpenHandCursor);
    }
    QWidget::mouseReleaseEvent(event);
}

void RouteMapView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // No move event follows once the mouse is outside, so the name under it is withdrawn here.
    if (hovered_ >= 0) {
        hovered_ = -1;
        update();
    }
}

void RouteMapView::keyPressEvent(QKeyEvent* event) {
    const QPointF middle(width() / 2.0, height() / 2.0);
    // A press pans by 15 % of the shorter side, 90 pixels in an 800 by 600 widget. The signs below
    // are those of the map's movement: Left pushes the map right to show what lies west.
    const double step = std::min(width(), height()) * 0.15;
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomBy(kWheelStep, middle);
            break;
        case Qt::Key_Minus:
            zoomBy(1 / kWheelStep, middle);
            break;
        case Qt::Key_Left:
            panBy({step, 0});
            break;
        case Qt::Key_Right:
            panBy({-step, 0});
            break;
        case Qt::Key_Up:
            panBy({0, step});
            break;
        case Qt::Key_Down:
            panBy({0, -step});
            break;
        case Qt::Key_Home:
        case Qt::Key_0:
            fitRoute();
            break;
        default:
            // Keys the map does not use go to the base class, and the return keeps them from being
            // accepted below.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void RouteMapView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* save = menu.addAction(QStringLiteral("画像として保存…"));
    save->setObjectName(QStringLiteral("mapSaveImage"));
    // exec returns null when the menu is dismissed, which differs from save as well. Without a
    // file chooser there is nowhere to save.
    if (menu.exec(event->globalPos()) != save || !chooseImageFile) return;
    const std::optional<QString> path = chooseImageFile();
    if (!path) return;
    if (const auto failure = saveImage(*path); failure && tellFailure) tellFailure(*failure);
}

bool RouteMapView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is a relative change, so 0.1 becomes the factor 1.1.
            zoomBy(1 + gesture->value(), gesture->position());
            return true;
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // scaleFactor is the change since the previous pinch event, so the factors multiply up
            // in scale_. Pinch events that only move or turn are accepted without zooming.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint().toPoint()));
            gestures->accept(pinch);
            return true;
        }
    }
    // Everything else must reach the base class, which dispatches to the paint, mouse and key
    // handlers above.
    return QWidget::event(event);
}
