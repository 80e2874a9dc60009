#include "views/rowsline.h"

#include <QAbstractSeries>
#include <QChart>
#include <QPaintEngine>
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

std::vector<std::vector<QPointF>> RowsLine::parts() const {
    std::vector<std::vector<QPointF>> parts;
    std::size_t nextBreak = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        if (parts.empty() || (nextBreak < breaks_.size() && breaks_[nextBreak] == i)) {
            while (nextBreak < breaks_.size() && breaks_[nextBreak] <= i) ++nextBreak;
            parts.emplace_back();
        }
        parts.back().push_back(points_[i]);
    }
    return parts;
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
    painter->setBrush(Qt::NoBrush);
    const QPaintEngine* engine = painter->paintEngine();
    if (!dots_ && engine && engine->type() == QPaintEngine::Raster) {
        // On the screen a thinned line (two points a column of pixels) is drawn in lines one
        // device pixel wide, side by side: a smoothed wide pen over so many corners took most
        // of a frame, these take a fraction of a millisecond and look the same.
        QPen thin = pen_;
        thin.setWidth(0);
        painter->setPen(thin);
        painter->setRenderHint(QPainter::Antialiasing, false);
        const double pixel = 1.0 / std::max(1.0, painter->device()->devicePixelRatioF());
        for (const QPointF offset : {QPointF(0, 0), QPointF(pixel, 0), QPointF(0, pixel)}) {
            painter->translate(offset);
            painter->drawPath(path);
            painter->translate(-offset);
        }
    } else {
        painter->setPen(pen_);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->drawPath(path);
    }
    if (dots_) {
        painter->setBrush(pen_.color());
        const double radius = pen_.widthF() * 1.25;
        for (const QPointF& p : points_)
            painter->drawEllipse(chart_->mapToPosition(p, axesOf_), radius, radius);
    }
    painter->restore();
}
