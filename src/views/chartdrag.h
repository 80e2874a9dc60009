#pragma once

#include <QChartView>
#include <functional>
#include <utility>

// A chart's view that zooms with the left button and scrolls with the right, along one axis
// only: a drag forward zooms to its range, a drag back calls reset, a right-button move shifts
// the range by as much as the mouse moved.
class DragView final : public QChartView {
  public:
    DragView(QChart* chart, QWidget* parent, bool vertical,
             std::function<void(double, double)> setRange,
             std::function<std::pair<double, double>()> range, std::function<void()> reset);

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    double valueAt(QPointF pos) const;

    bool vertical_;
    std::function<void(double, double)> setRange_;
    std::function<std::pair<double, double>()> range_;
    std::function<void()> reset_;
    QPointF start_;
    QPointF last_;
    Qt::MouseButton button_ = Qt::NoButton;
};
