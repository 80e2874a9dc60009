#include "views/rowsline.h"

#include <QAbstractSeries>
#include <QChart>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

RowsLine::RowsLine(QChart* chart) : QGraphicsItem(chart), chart_(chart), plot_(chart->plotArea()) {
    // Over the series drawn behind the rows (a healthy band), as the rows' own series was.
    setZValue(10);
}

void RowsLine::setPoints(std::vector<QPointF> points, std::vector<std::size_t> breaks, bool dots) {
    points_ = std::move(points);
    breaks_ = std::move(breaks);
    dots_ = dots;
    update();
}

void RowsLine::setAxesOf(QAbstractSeries* series) {
    axesOf_ = series;
    update();
}

void RowsLine::setPen(const QPen& pen) {
    pen_ = pen;
    update();
}

void RowsLine::follow() {
    prepareGeometryChange();
    plot_ = chart_->plotArea();
    update();
}

QRectF RowsLine::boundingRect() const {
    const double margin = pen_.widthF() + 4;
    return plot_.adjusted(-margin, -margin, margin, margin);
}

void RowsLine::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (points_.empty() || !axesOf_) return;
    painter->save();
    painter->setClipRect(boundingRect());
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    std::size_t nextBreak = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const QPointF at = chart_->mapToPosition(points_[i], axesOf_);
        const bool starts = i == 0 || (nextBreak < breaks_.size() && breaks_[nextBreak] == i);
        if (starts) {
            while (nextBreak < breaks_.size() && breaks_[nextBreak] <= i) ++nextBreak;
            path.moveTo(at);
        } else {
            path.lineTo(at);
        }
    }
    painter->setPen(pen_);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    if (dots_) {
        painter->setBrush(pen_.color());
        const double radius = pen_.widthF() * 1.25;
        for (const QPointF& p : points_)
            painter->drawEllipse(chart_->mapToPosition(p, axesOf_), radius, radius);
    }
    painter->restore();
}
