#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "views/trendlines.h"

class QAbstractSeries;
class QPainter;
class QueryResult;
class RowsLine;

// The charts of the program, bound to their queries: each reloads all of its values whenever
// its query is re-opened, and draws no more points than its plot has room for. The charting
// library stays behind this interface.
struct LineChartSpec {
    QString name;
    QString title;
    QString labelField;
    QString valueField;
    QColor colour;
    QString unitLabel;  // empty: none
    QPoint unitLabelPos;
    bool whitePlotArea = false;
    // Drawn over the rows, named in the legend (which then shows): a moving average over the
    // days, a level (a daily target) and a band of values (a healthy range) behind the line.
    QString seriesName = {};  // the rows' own line in the legend
    int averageDays = 0;      // 0: no moving average
    std::function<std::optional<double>()> level = {};
    QString levelName = {};
    std::optional<std::pair<double, double>> band = {};
    QString bandName = {};
    // Where the rows stand along the chart: side by side, one place each, or on a time axis of
    // days or of weeks (from Sunday), where a day or a week without a record is a gap.
    enum class Places { Rows, Days, Weeks };
    Places places = Places::Rows;
    // Rows of days drawn as the mean of each week's days (a long period): on a time axis of
    // weeks.
    bool weekMeans = false;
    // On a time axis, the days it spans however few of them have a record (a report's period).
    std::optional<std::pair<QDate, QDate>> spanned = {};
};

class RecordChart : public QWidget {
    Q_OBJECT
  public:
    enum class Kind { Line, Route };
    RecordChart(Kind kind, QueryResult& source, QWidget* parent);
    ~RecordChart() override;

    // One value per row of the query; no value where the field is empty.
    std::vector<std::optional<double>> values() const;
    QStringList labels() const;
    // The points the line is drawn through now (row position, value), every segment in order.
    std::vector<QPointF> drawnPoints() const;
    // The rows' line as drawn, each unbroken part on its own; of the moving average with
    // `average`.
    std::vector<std::vector<QPointF>> drawnParts(bool average = false) const;
    // The points of the added series of that legend name (for a band, its upper edge then its
    // lower one); empty when there is none.
    std::vector<QPointF> seriesPoints(const QString& name) const;
    // The moving average of each row; empty without one.
    std::vector<std::optional<double>> averages() const;
    // The range shown when the chart is loaded or zoomed back: the rows of the period.
    void setPeriod(ChartPeriod period);
    // Draws the level again (it follows the profile).
    void redrawLevel();
    QString title() const;
    // The visible range of the axis the user zooms and scrolls (row positions), and of the other.
    std::pair<double, double> zoomAxisRange() const;
    std::pair<double, double> otherAxisRange() const;
    // Where to press the mouse: the widget that takes it, and the plot area within it.
    QWidget* mouseTarget() const;
    QRectF plotArea() const;
    // The row labels written along the zoom axis now, and their font.
    QStringList shownLabels() const;
    QFont labelsFont() const;
    // The printf form of the value axis's labels; empty when the axis shows none.
    QString valueLabelFormat() const;

    // Draws the chart as laid out at its size, scaled into the target, in lines and text (a
    // printer or a PDF keeps them as vectors). A chart in no window is laid out off screen.
    void printOn(QPainter& painter, const QRectF& target);

    void setup(const LineChartSpec& spec);  // line charts only
    void setupRoute();                      // the route chart only

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void reload();
    void relabel();
    // Now when on view; otherwise when it comes on view.
    void reloadWhenShown();
    // The rows of the period: the range the chart returns to.
    void goHome();
    double homePlace() const;  // where the period's first row stands
    // The line of a line chart: every row, or, when the rows outnumber the plot's pixels, the
    // rows in view thinned to the lowest and highest value of each column two pixels wide.
    void drawLine();
    // The rows' own line, from row first to row last when thinned.
    void drawRows(std::size_t first, std::size_t last);
    // The moving average of rows first to last, added to the legend through `added`.
    void drawAverage(std::size_t first, std::size_t last,
                     const std::function<void(QAbstractSeries*, const QString&)>& added);
    // The rows a line draws: all of them, or when thinned those in view and one beyond each side.
    std::pair<std::size_t, std::size_t> rowsToDraw() const;
    RowsLine* newLine();
    double plotPixels() const;
    // A row's label: its day written as the query writes it, unless the query wrote otherwise.
    QString labelAt(int row) const;
    int rowCount() const { return static_cast<int>(values_.size()); }
    // A row's place on the zoom axis: its index, or on a time axis how many days (weeks) its
    // day lies after the first row's. Rows out of order or without a day stand side by side.
    double placeOf(std::size_t row) const;
    int placeCount() const;
    int daysAPlace() const { return spec_.places == LineChartSpec::Places::Weeks ? 7 : 1; }
    // The label of a place on a time axis: its day, or its week's first day.
    QString placeLabel(int place) const;
    bool onTimeAxis_ = false;
    qint32 firstDay_ = 0;  // on a time axis, the day (the week's first day) of its first place
    qint32 lastDay_ = 0;   // and of its last
    bool needsThinning() const;
    bool thinned_ = false;
    bool behind_ = false;  // its query re-opened while it was off view
    // The range on view when a long chart let its rows go, given back when they are read again.
    std::optional<std::pair<double, double>> rangeLetGo_;
    ChartPeriod period_ = ChartPeriod::All;
    LineChartSpec spec_;
    struct Impl;
    Kind kind_;
    QueryResult& source_;
    QString labelField_;
    QString valueField_;
    // A few bytes a row (see trendlines.h): a chart of every day costs its values, not the rows.
    std::vector<double> values_;
    std::vector<qint32> days_;  // each row's day, month or week
    std::vector<double> averages_;
    int labelLength_ = 10;                        // yyyy/MM/dd, or yyyy/MM for months
    std::unordered_map<int, QString> oddLabels_;  // labels that are not their day's text
    QStringList routeLabels_;                     // the route's point names
    std::unique_ptr<Impl> impl_;
};

RecordChart* makeLineChart(QWidget* parent, QueryResult& source, const LineChartSpec& spec);
RecordChart* makeRouteChart(QWidget* parent, QueryResult& source);
