/*
 * Turns mouse drags on a chart into changes of the range along one axis. A press records the
 * position and button, right-button moves shift the range at once, and a left drag is judged only
 * on release. The view stores no range: it asks range_ and passes the result to setRange_, so both
 * must concern the same axis.
 */
#include "views/chartdrag.h"

#include <QMouseEvent>
#include <algorithm>

namespace {
// In pixels; a left drag of at most this length, either way, changes nothing.
constexpr double kDragThreshold = 4;
}

DragView::DragView(QChart* chart, QWidget* parent, bool vertical,
                   std::function<void(double, double)> setRange,
                   std::function<std::pair<double, double>()> range, std::function<void()> reset)
    : QChartView(chart, parent),
      vertical_(vertical),
      setRange_(std::move(setRange)),
      range_(std::move(range)),
      reset_(std::move(reset)) {
    setDragMode(QGraphicsView::NoDrag);
    setRubberBand(QChartView::NoRubberBand);
}

void DragView::mousePressEvent(QMouseEvent* e) {
    // start_ stays put for the left drag, while last_ follows every move for scrolling.
    start_ = last_ = e->position();
    button_ = e->button();
    e->accept();
}

void DragView::mouseMoveEvent(QMouseEvent* e) {
    if (button_ == Qt::RightButton) {
        const QRectF plot = chart()->plotArea();
        const auto [min, max] = range_();
        const double pixels = vertical_ ? plot.height() : plot.width();
        const double moved =
            vertical_ ? e->position().y() - last_.y() : e->position().x() - last_.x();
        if (pixels > 0) {
            // With a range of 0 to 100 over 500 pixels, a move of 50 pixels forward gives a shift
            // of -10 and the range -10 to 90, so the content follows the mouse.
            const double shift = -moved * (max - min) / pixels;
            setRange_(min + shift, max + shift);
        }
    }
    last_ = e->position();
    e->accept();
}

void DragView::mouseReleaseEvent(QMouseEvent* e) {
    if (button_ == Qt::LeftButton) {
        const double moved =
            vertical_ ? e->position().y() - start_.y() : e->position().x() - start_.x();
        if (moved > kDragThreshold) {
            const double a = valueAt(start_), b = valueAt(e->position());
            setRange_(std::min(a, b), std::max(a, b));
        } else if (moved < -kDragThreshold) {
            reset_();
        }
    }
    // Ends the drag, so that a move without a new press scrolls nothing.
    button_ = Qt::NoButton;
    e->accept();
}

double DragView::valueAt(QPointF pos) const {
    const QRectF plot = chart()->plotArea();
    const auto [min, max] = range_();
    // The vertical axis of the route chart is inverted, so its top is the minimum too.
    const double fraction =
        vertical_ ? (pos.y() - plot.top()) / plot.height() : (pos.x() - plot.left()) / plot.width();
    // A position outside the plot counts as its nearest edge. A quarter of the way along a range
    // of 40 to 80 gives 50.
    return min + std::clamp(fraction, 0.0, 1.0) * (max - min);
}
