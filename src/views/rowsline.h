#pragma once

#include <QGraphicsItem>
#include <QPen>
#include <QPointF>
#include <vector>

class QAbstractSeries;
class QChart;

// The rows' own line of a chart, drawn as one path with a break at every row without a value. A
// chart series draws no breaks, and a series per gap let a history with scattered days make tens
// of thousands of series (and as many legend entries to build and take down).
class RowsLine : public QGraphicsItem {
  public:
    explicit RowsLine(QChart* chart);
    // Drawn in the plot of the chart, in the axes of the series (which names it in the legend).
    void setAxesOf(QAbstractSeries* series);

    // The points in row position and value; a break before each index in breaks. Dots mark
    // every point when they are few enough to tell apart.
    void setPoints(std::vector<QPointF> points, std::vector<std::size_t> breaks, bool dots);
    const std::vector<QPointF>& points() const { return points_; }
    // The points as drawn, one list for each unbroken part of the line.
    std::vector<std::vector<QPointF>> parts() const;
    void setPen(const QPen& pen);
    // The plot or the axes moved: drawn again where they are now.
    void follow();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private:
    QChart* chart_;
    QAbstractSeries* axesOf_ = nullptr;
    std::vector<QPointF> points_;
    std::vector<std::size_t> breaks_;
    bool dots_ = false;
    QPen pen_;
    QRectF plot_;
};
