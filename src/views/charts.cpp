#include "views/charts.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QHideEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPointer>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "core/textforms.h"
#include "store/querycolumns.h"
#include "store/queryresult.h"
#include "views/binding.h"
#include "views/chartdrag.h"
#include "views/fitting.h"
#include "views/rowsline.h"

namespace {
constexpr int kRouteLabelGap = 8;  // between a route point's name and the bar

// The number a value's text reads as, taken from the stored value without making the text.
std::optional<double> valueOf(FieldKind kind, const QVariant& stored) {
    if (kind == FieldKind::Integer) {
        const auto count = textforms::integerOf(stored);
        return count ? std::optional(static_cast<double>(*count)) : std::nullopt;
    }
    if (kind == FieldKind::Decimal4) {
        const auto decimal = textforms::decimalOf(stored);
        return decimal ? std::optional(static_cast<double>(decimal->count()) / 10000.0)
                       : std::nullopt;
    }
    bool ok = false;
    const double v = textforms::textOf(kind, stored).toDouble(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

// The day a row stands for: its date, or the first day of its week (yyyy/MM/dd) or month
// (yyyy/MM).
std::optional<QDate> dayOf(FieldKind kind, const QVariant& stored) {
    if (kind == FieldKind::DateTime) return textforms::storedDayOf(stored);
    const QString text = stored.toString();
    const QDate day = text.size() == 7 ? QDate::fromString(text + QStringLiteral("/01"),
                                                           QStringLiteral("yyyy/MM/dd"))
                                       : QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
    return day.isValid() ? std::optional(day) : std::nullopt;
}

// A day as the display queries write it: a date or a week's first day, or a month.
QString dayLabel(const QDate& day, int length) {
    const QString month = QStringLiteral("%1/%2")
                              .arg(day.year(), 4, 10, QLatin1Char('0'))
                              .arg(day.month(), 2, 10, QLatin1Char('0'));
    return length == 7 ? month : textforms::dateText(day);
}

// Marks a series drawn besides the rows' own line.
const char* const kAddedSeries = "addedSeries";
}  // namespace

struct RecordChart::Impl {
    QChart* chart = nullptr;  // owned by the view
    DragView* view = nullptr;
    QCategoryAxis* positions = nullptr;  // row positions, labelled; the axis the user zooms
    QValueAxis* values = nullptr;
    RowsLine* rowsLine = nullptr;
    RowsLine* averageLine = nullptr;
    QAbstractSeries* averageSeries = nullptr;  // names the average in the legend
    QColor colour;
    double fullMin = 0;
    double fullMax = 1;
    double homeMin = 0;  // the period's rows: where a zoom goes back to
    double homeMax = 1;

    // Shows the rows from the place of the period's first on, and makes them the range a zoom
    // goes back to.
    void goHome(double firstPlace) {
        homeMin = fullMin + firstPlace;
        homeMax = fullMax;
        positions->setRange(homeMin, homeMax);
    }

    void attach(QAbstractSeries* series) {
        chart->addSeries(series);
        series->attachAxis(positions);
        series->attachAxis(values);
    }

    void relabel(int count, const std::function<QString(int)>& labelAt, bool vertical, QSize size) {
        const QStringList old = positions->categoriesLabels();
        for (const QString& label : old) positions->remove(label);
        if (count == 0) return;
        // The widget's size, less room for the other axis and the title: the plot area itself is
        // laid out only later.
        // A chart not laid out yet has next to no room: it names a row or two until it is
        // resized, rather than one label (a text item of its own) for every row.
        const double pixels = std::max(1.0, vertical ? size.height() - 20.0 : size.width() - 90.0);
        const double min = positions->min(), max = positions->max();
        const int first = std::max(0, static_cast<int>(std::ceil(min)));
        const int last = std::min(count - 1, static_cast<int>(std::floor(max)));
        // Labels thin out so they never overlap; zooming in shows every one.
        const double labelPixels = QFontMetricsF(positions->labelsFont()).height() + 4;
        const double perLabel = (max - min) / pixels * labelPixels;
        const int step = std::max(1, static_cast<int>(std::ceil(perLabel)));
        std::vector<int> rows;
        for (int row = first; row <= last; row += step) rows.push_back(row);
        // The last row in view is always named (on the route, the goal); it takes the place of
        // the one before when the two would overlap.
        if (!rows.empty() && rows.back() != last) {
            if (last - rows.back() < step && rows.size() > 1)
                rows.back() = last;
            else
                rows.push_back(last);
        }
        for (const int row : rows) {
            // Category labels must be unique; a zero-width space keeps repeated texts apart.
            QString label = labelAt(row);
            while (positions->categoriesLabels().contains(label)) label += QChar(0x200B);
            positions->append(label, row);
        }
    }

    // The value axis reads like its quantity: whole numbers for counts, the decimals the ticks
    // need otherwise, never below zero for values that cannot be, and a bare axis when empty.
    // A level drawn with the rows (a target) is kept in view as well; of a band, the edge
    // nearer the rows when neither lies in their range, so the band never fills the whole plot
    // unseen. A single value stands on a range from 0 (counts: steps, rates) or a span around it
    // (measures: weight, BMI, body fat).
    void scaleValues(const std::vector<double>& data, bool counts,
                     std::vector<double> alsoShown = {},
                     const std::optional<std::pair<double, double>>& band = std::nullopt) {
        double low = 0, high = 0;
        bool any = false, whole = true;
        for (const double v : data) {
            if (std::isnan(v)) continue;
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            whole = whole && std::floor(v) == v;
            any = true;
        }
        if (any && band) {
            auto outside = [&](double edge) {
                return edge < low ? low - edge : edge > high ? edge - high : 0.0;
            };
            const double a = outside(band->first), b = outside(band->second);
            if (a > 0 && b > 0) alsoShown.push_back(a <= b ? band->first : band->second);
        }
        for (const double v : any ? alsoShown : std::vector<double>{}) {
            low = std::min(low, v);
            high = std::max(high, v);
            whole = whole && std::floor(v) == v;
        }
        values->setTickType(QValueAxis::TicksFixed);
        values->setLabelsVisible(any);
        if (!any) {
            values->setRange(0, 1);
            values->setTickCount(2);
            return;
        }
        values->setTickCount(5);
        const bool nonNegative = low >= 0;
        if (high == low && counts && nonNegative) {
            low = 0;
            high = high > 0 ? high * 1.1 : 1;
        } else if (high == low) {
            const double span = std::max(1.0, std::abs(high) * 0.05);
            low -= span;
            high += span;
        }
        const double pad = (high - low) * 0.05;
        low -= pad;
        high += pad;
        if (nonNegative) low = std::max(low, 0.0);
        values->setRange(low, high);
        values->applyNiceNumbers();
        if (nonNegative && values->min() < 0) values->setMin(0);
        double interval = (values->max() - values->min()) / std::max(1, values->tickCount() - 1);
        if (whole && interval < 1) {
            values->setTickType(QValueAxis::TicksDynamic);
            values->setTickAnchor(std::ceil(values->min()));
            values->setTickInterval(1);
            interval = 1;
        }
        int decimals = 0;
        while (!whole && decimals < 4 &&
               std::abs(interval * std::pow(10.0, decimals) -
                        std::round(interval * std::pow(10.0, decimals))) > 1e-6)
            ++decimals;
        values->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
    }

    // The route: the bar keeps the Part's right margin, and the names take everything to the left
    // of it, the left margin included, in the largest size in which the longest fits.
    void layoutRoute(const QStringList& labels, QSize size) {
        const double w = size.width(), h = size.height();
        const double right = w / 5, top = h / 100;
        const double barWidth = std::max(12.0, w / 5);
        const QRectF plot(w - right - barWidth, top, barWidth, std::max(1.0, h - top - 2));
        chart->setPlotArea(plot);
        QFont font = pixelFont(11, false);
        QString longest;
        for (const QString& label : labels)
            if (QFontMetrics(font).horizontalAdvance(label) >
                QFontMetrics(font).horizontalAdvance(longest))
                longest = label;
        positions->setLabelsFont(
            fitting::fittedFont(font, longest, static_cast<int>(plot.left()) - kRouteLabelGap));
    }
};

RecordChart::RecordChart(Kind kind, QueryResult& source, QWidget* parent)
    : QWidget(parent), kind_(kind), source_(source), impl_(std::make_unique<Impl>()) {
    impl_->chart = new QChart();
    impl_->chart->legend()->hide();
    impl_->chart->setBackgroundBrush(Qt::white);
    impl_->chart->setBackgroundRoundness(0);
    impl_->chart->setAnimationOptions(QChart::NoAnimation);
    impl_->positions = new QCategoryAxis(impl_->chart);
    impl_->positions->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    impl_->positions->setTruncateLabels(false);
    impl_->values = new QValueAxis(impl_->chart);
    const bool vertical = kind == Kind::Route;
    impl_->chart->addAxis(impl_->positions, vertical ? Qt::AlignLeft : Qt::AlignBottom);
    impl_->chart->addAxis(impl_->values, vertical ? Qt::AlignBottom : Qt::AlignLeft);
    auto setRange = [this](double min, double max) {
        impl_->positions->setRange(min, max);
        relabel();
        if (thinned_) drawLine();  // the rows now in view, thinned to the plot's width
    };
    auto range = [this] { return std::pair{impl_->positions->min(), impl_->positions->max()}; };
    auto reset = [this, setRange] {
        if (impl_->positions->min() != impl_->homeMin || impl_->positions->max() != impl_->homeMax)
            setRange(impl_->homeMin, impl_->homeMax);
    };
    impl_->view = new DragView(impl_->chart, this, vertical, setRange, range, reset);
    impl_->view->setRenderHint(QPainter::Antialiasing);
    impl_->view->setFrameShape(QFrame::NoFrame);
    // A chart off view follows its query when it comes on view: a registration then redraws
    // only what is shown.
    connect(&source_, &QueryResult::reopened, this, &RecordChart::reloadWhenShown);
    addVisibleViewer(source_, this);
}

RecordChart::~RecordChart() = default;

void RecordChart::setup(const LineChartSpec& spec) {
    spec_ = spec;
    setObjectName(spec.name);
    labelField_ = spec.labelField;
    valueField_ = spec.valueField;
    impl_->colour = spec.colour;
    impl_->chart->setTitle(spec.title);
    impl_->chart->setTitleFont(pixelFont(16, true));
    impl_->chart->setTitleBrush(Qt::black);
    impl_->positions->setLabelsAngle(-90);
    if (spec.whitePlotArea) {
        impl_->chart->setPlotAreaBackgroundBrush(Qt::white);
        impl_->chart->setPlotAreaBackgroundVisible(true);
    }
    if (!spec.unitLabel.isEmpty()) {
        auto* unit = new QLabel(spec.unitLabel, impl_->view);
        unit->setObjectName(spec.name + QStringLiteral("Unit"));
        unit->move(spec.unitLabelPos);
        unit->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // On a time axis the legend says that a gap is a day (a week) without a record.
    if (spec.averageDays > 0 || spec.level || spec.band ||
        spec.places != LineChartSpec::Places::Rows) {
        impl_->chart->legend()->setAlignment(Qt::AlignTop);
        impl_->chart->legend()->setFont(pixelFont(12, false));
        impl_->chart->legend()->show();
    }
    reload();
}

void RecordChart::setupRoute() {
    setObjectName(QStringLiteral("DBChart7"));
    labelField_ = columnName(columns::RouteProgress::Name);
    valueField_ = columnName(columns::RouteProgress::Passed);
    impl_->colour = Qt::blue;
    impl_->positions->setReverse(true);
    impl_->positions->setLabelsFont(pixelFont(11, false));
    impl_->values->setLabelsVisible(false);
    impl_->values->setGridLineVisible(false);
    impl_->values->setRange(0, 1);
    impl_->chart->setPlotAreaBackgroundBrush(Qt::white);
    impl_->chart->setPlotAreaBackgroundVisible(true);
    reload();
}

QString RecordChart::title() const { return impl_->chart->title(); }

std::pair<double, double> RecordChart::zoomAxisRange() const {
    return {impl_->positions->min(), impl_->positions->max()};
}

std::pair<double, double> RecordChart::otherAxisRange() const {
    return {impl_->values->min(), impl_->values->max()};
}

QWidget* RecordChart::mouseTarget() const { return impl_->view->viewport(); }

QRectF RecordChart::plotArea() const { return impl_->chart->plotArea(); }

QStringList RecordChart::shownLabels() const {
    QStringList shown = impl_->positions->categoriesLabels();
    for (QString& label : shown) label.remove(QChar(0x200B));
    return shown;
}

QFont RecordChart::labelsFont() const { return impl_->positions->labelsFont(); }

QString RecordChart::valueLabelFormat() const {
    return impl_->values->labelsVisible() ? impl_->values->labelFormat() : QString();
}

void RecordChart::printOn(QPainter& painter, const QRectF& target) {
    // A chart of its own, in no window, is laid out at its size off screen. Only layout requests
    // are sent then: no input reaches the window meanwhile.
    if (isWindow() && !isVisible()) {
        setAttribute(Qt::WA_DontShowOnScreen);
        show();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The scene is drawn into the target by itself: a widget drawn through a scaled painter
    // loses its legend to the clipping.
    impl_->view->scene()->render(&painter, target, QRectF(QPointF(0, 0), QSizeF(size())));
    // The unit stands on the view, outside the scene: drawn as it shows.
    const auto* unit = findChild<QLabel*>(spec_.name + QStringLiteral("Unit"));
    if (!unit) return;
    const double scale = target.width() / std::max(1, width());
    QFont font = unit->font();
    font.setPixelSize(
        std::max(1, static_cast<int>(std::lround(QFontInfo(unit->font()).pixelSize() * scale))));
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QPointF at = target.topLeft() + QPointF(unit->mapTo(this, QPoint(0, 0))) * scale;
    painter.drawText(at + QPointF(0, QFontMetricsF(font, painter.device()).ascent()), unit->text());
    painter.restore();
}

void RecordChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A chart the user switches to may find its query not yet read since the last change.
    if (source_.isStale()) source_.reopenIfStale();
    if (behind_) reload();
}

void RecordChart::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A long chart off view keeps nothing of its rows, so the page on view costs its rows and
    // the other pages nothing; its rows are read again when it comes back. Not when the window
    // itself is minimised.
    constexpr int kRowsKeptOffView = 20000;
    if (kind_ != Kind::Line || event->spontaneous() || rowCount() <= kRowsKeptOffView) return;
    rangeLetGo_ = zoomAxisRange();
    impl_->chart->removeAllSeries();
    for (RowsLine* line : {impl_->rowsLine, impl_->averageLine}) {
        if (!line) continue;
        line->setAxesOf(nullptr);
        line->setPoints({}, {}, true);
    }
    std::vector<double>().swap(values_);
    std::vector<qint32>().swap(days_);
    std::vector<double>().swap(averages_);
    std::unordered_map<int, QString>().swap(oddLabels_);
    behind_ = true;
}

void RecordChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    impl_->view->setGeometry(rect());
    if (kind_ == Kind::Line && (thinned_ || needsThinning())) drawLine();
    if (kind_ == Kind::Route) impl_->layoutRoute(routeLabels_, size());
    relabel();
}

void RecordChart::relabel() {
    if (onTimeAxis_) {
        impl_->relabel(
            placeCount(), [this](int place) { return placeLabel(place); }, false, size());
        return;
    }
    impl_->relabel(
        rowCount(), [this](int row) { return labelAt(row); }, kind_ == Kind::Route, size());
}

double RecordChart::placeOf(std::size_t row) const {
    if (!onTimeAxis_) return static_cast<double>(row);
    return static_cast<double>(days_[row] - firstDay_) / daysAPlace();
}

int RecordChart::placeCount() const {
    if (!onTimeAxis_) return rowCount();
    return (lastDay_ - firstDay_) / daysAPlace() + 1;
}

QString RecordChart::placeLabel(int place) const {
    return dayLabel(QDate::fromJulianDay(firstDay_ + qint64{place} * daysAPlace()), 10);
}

QString RecordChart::labelAt(int row) const {
    if (kind_ == Kind::Route) return routeLabels_.value(row);
    if (const auto odd = oddLabels_.find(row); odd != oddLabels_.end()) return odd->second;
    return dayLabel(QDate::fromJulianDay(days_[static_cast<std::size_t>(row)]), labelLength_);
}

std::vector<std::optional<double>> RecordChart::values() const {
    std::vector<std::optional<double>> shown(values_.size());
    std::transform(values_.begin(), values_.end(), shown.begin(), valueOrNone);
    return shown;
}

std::vector<std::optional<double>> RecordChart::averages() const {
    std::vector<std::optional<double>> shown(averages_.size());
    std::transform(averages_.begin(), averages_.end(), shown.begin(), valueOrNone);
    return shown;
}

QStringList RecordChart::labels() const {
    QStringList all;
    for (int row = 0; row < rowCount(); ++row) all << labelAt(row);
    return all;
}

void RecordChart::reload() {
    behind_ = false;
    values_.clear();
    days_.clear();
    oddLabels_.clear();
    routeLabels_.clear();
    const int labelColumn = source_.columnIndex(labelField_);
    const int valueColumn = source_.columnIndex(valueField_);
    const FieldKind kind = valueColumn >= 0 ? source_.columnKind(valueColumn) : FieldKind::Text;
    const FieldKind labelKind =
        labelColumn >= 0 ? source_.columnKind(labelColumn) : FieldKind::Text;
    const bool dated = kind_ == Kind::Line;
    const auto rows = static_cast<std::size_t>(source_.isOpen() ? source_.rowCount() : 0);
    values_.reserve(rows);
    if (dated) days_.reserve(rows);
    // One pass over the rows, forward, keeping a value and a day of each.
    source_.eachRow({labelColumn, valueColumn}, [&](const std::vector<QVariant>& row) {
        const int index = rowCount();
        values_.push_back(valueNumber(valueOf(kind, row[1])));
        auto label = [&] {
            return labelColumn >= 0 ? textforms::textOf(labelKind, row[0]) : QString();
        };
        if (!dated) {
            routeLabels_ << label();
            return;
        }
        const auto day = dayOf(labelKind, row[0]);
        days_.push_back(dayNumber(day));
        // A day stored at midnight is written as its date: no text to make for it.
        if (index > 0 && day && labelKind == FieldKind::DateTime && labelLength_ == 10 &&
            row[0].toString().endsWith(u" 00:00:00"))
            return;
        const QString text = label();
        if (index == 0) labelLength_ = text.size() == 7 ? 7 : 10;
        if (!day || dayLabel(*day, labelLength_) != text) oddLabels_.emplace(index, text);
    });
    if (spec_.weekMeans) {
        toWeekMeans(days_, values_);
        oddLabels_.clear();
        labelLength_ = 10;
    }
    averages_ = spec_.averageDays > 0 ? movingAverage(days_, values_, spec_.averageDays)
                                      : std::vector<double>{};
    // A time axis needs days in order, each on a place of its own.
    onTimeAxis_ = spec_.places != LineChartSpec::Places::Rows && !days_.empty();
    if (onTimeAxis_) {
        firstDay_ = days_.front();
        lastDay_ = days_.back();
        if (spec_.spanned) {
            auto placeDay = [this](const QDate& day) {
                const auto number = static_cast<qint32>(day.toJulianDay());
                return daysAPlace() == 7 ? sundayOf(number) : number;  // a week by its Sunday
            };
            firstDay_ = std::min(firstDay_, placeDay(spec_.spanned->first));
            lastDay_ = std::max(lastDay_, placeDay(spec_.spanned->second));
        }
    }
    for (std::size_t row = 0; onTimeAxis_ && row < days_.size(); ++row)
        onTimeAxis_ = days_[row] != kNoDay && (row == 0 || days_[row] > days_[row - 1]) &&
                      (days_[row] - firstDay_) % daysAPlace() == 0;

    // The old points go first, so the new ranges are not laid out on them.
    impl_->chart->removeAllSeries();
    for (RowsLine* line : {impl_->rowsLine, impl_->averageLine})
        if (line) line->setAxesOf(nullptr);  // their series went with the rest
    impl_->fullMin = -0.5;
    impl_->fullMax = std::max<double>(0.5, static_cast<double>(placeCount()) - 0.5);
    impl_->goHome(homePlace());
    if (kind_ == Kind::Line) {
        std::vector<double> alsoShown;
        if (spec_.level)
            if (const auto level = spec_.level()) alsoShown.push_back(*level);
        impl_->scaleValues(values_, kind == FieldKind::Integer, alsoShown, spec_.band);
        drawLine();
    } else {
        auto* upper = new QLineSeries();
        auto* lower = new QLineSeries();
        for (std::size_t i = 0; i < values_.size(); ++i) {
            upper->append(std::isnan(values_[i]) ? 0 : values_[i], static_cast<double>(i));
            lower->append(0, static_cast<double>(i));
        }
        auto* area = new QAreaSeries(upper, lower);  // takes the two lines
        upper->setParent(area);
        lower->setParent(area);
        area->setBrush(impl_->colour);
        area->setPen(QPen(impl_->colour, 1));
        area->setPointsVisible(false);
        impl_->attach(area);
    }
    if (kind_ == Kind::Route) impl_->layoutRoute(routeLabels_, size());
    relabel();
    if (const auto range = std::exchange(rangeLetGo_, std::nullopt);
        range && range->second <= impl_->fullMax) {
        impl_->positions->setRange(range->first, range->second);
        relabel();
        if (thinned_ || needsThinning()) drawLine();
    }
}

std::vector<QPointF> RecordChart::drawnPoints() const {
    return impl_->rowsLine ? impl_->rowsLine->points() : std::vector<QPointF>{};
}

std::vector<std::vector<QPointF>> RecordChart::drawnParts(bool average) const {
    const RowsLine* line = average ? impl_->averageLine : impl_->rowsLine;
    return line ? line->parts() : std::vector<std::vector<QPointF>>{};
}

std::vector<QPointF> RecordChart::seriesPoints(const QString& name) const {
    std::vector<QPointF> points;
    for (QAbstractSeries* series : impl_->chart->series()) {
        if (series->name() != name || !series->property(kAddedSeries).toBool()) continue;
        auto add = [&](const QLineSeries* line) {
            if (line)
                for (const QPointF& p : line->points()) points.push_back(p);
        };
        if (auto* area = qobject_cast<QAreaSeries*>(series)) {
            add(area->upperSeries());
            add(area->lowerSeries());
        }
        add(qobject_cast<QLineSeries*>(series));
        if (series == impl_->averageSeries && impl_->averageLine)
            points.insert(points.end(), impl_->averageLine->points().begin(),
                          impl_->averageLine->points().end());
    }
    return points;
}

void RecordChart::setPeriod(ChartPeriod period) {
    if (period == period_) return;
    period_ = period;
    rangeLetGo_.reset();
    goHome();
}

double RecordChart::homePlace() const {
    // From the axis's own start when the period holds every row: a spanned axis may begin
    // before its first row.
    const int first = firstRowInPeriod(days_, period_);
    return first == 0 ? 0 : placeOf(static_cast<std::size_t>(first));
}

void RecordChart::goHome() {
    impl_->goHome(homePlace());
    relabel();
    if (thinned_ || needsThinning()) drawLine();
}

void RecordChart::redrawLevel() {
    if (spec_.level) reloadWhenShown();
}

void RecordChart::reloadWhenShown() {
    if (isVisible())
        reload();
    else
        behind_ = true;
}

double RecordChart::plotPixels() const {
    // The widget less room for the value axis: the plot area itself is laid out only later.
    return std::max(100.0, width() - 90.0);
}

bool RecordChart::needsThinning() const {
    return static_cast<double>(values_.size()) > plotPixels();
}

std::pair<std::size_t, std::size_t> RecordChart::rowsToDraw() const {
    const std::size_t rows = values_.size();
    if (rows == 0) return {0, 0};
    if (!thinned_) return {0, rows - 1};
    const double min = impl_->positions->min(), max = impl_->positions->max();
    if (!onTimeAxis_)
        return {static_cast<std::size_t>(std::max(0.0, std::floor(min) - 1)),
                std::min(rows - 1, static_cast<std::size_t>(std::max(0.0, std::ceil(max) + 1)))};
    // The rows whose days are in view, and one beyond each side.
    auto dayAt = [&](double place) { return firstDay_ + place * daysAPlace(); };
    const auto inView = static_cast<std::size_t>(
        std::lower_bound(days_.begin(), days_.end(), dayAt(min)) - days_.begin());
    const auto beyond = static_cast<std::size_t>(
        std::upper_bound(days_.begin(), days_.end(), dayAt(max)) - days_.begin());
    return {inView > 0 ? inView - 1 : 0, std::min(rows - 1, beyond)};
}

RowsLine* RecordChart::newLine() {
    auto* line = new RowsLine(impl_->chart);
    auto follow = [line] { line->follow(); };
    connect(impl_->chart, &QChart::plotAreaChanged, this, follow);
    connect(impl_->positions, &QValueAxis::rangeChanged, this, follow);
    connect(impl_->values, &QValueAxis::rangeChanged, this, follow);
    return line;
}

void RecordChart::drawLine() {
    impl_->chart->removeAllSeries();
    impl_->averageSeries = nullptr;
    for (RowsLine* line : {impl_->rowsLine, impl_->averageLine})
        if (line) line->setAxesOf(nullptr);  // their series went with the rest
    thinned_ = needsThinning();
    const std::size_t rows = values_.size();
    const auto [first, last] = rowsToDraw();  // a thinned line draws only these
    auto added = [&](QAbstractSeries* series, const QString& name) {
        series->setName(name);
        series->setProperty(kAddedSeries, true);
        impl_->attach(series);
    };
    // A healthy range lies behind the rows' line.
    if (spec_.band && rows > 0) {
        auto* upper = new QLineSeries();
        auto* lower = new QLineSeries();
        for (const double x : {impl_->fullMin, impl_->fullMax}) {
            upper->append(x, spec_.band->second);
            lower->append(x, spec_.band->first);
        }
        auto* area = new QAreaSeries(upper, lower);
        upper->setParent(area);
        lower->setParent(area);
        area->setBrush(QColor(120, 200, 120, 70));
        area->setPen(Qt::NoPen);
        added(area, spec_.bandName);
    }
    // The rows' own line: a series of no points names it in the legend and gives it its axes.
    auto* rowsSeries = new QLineSeries();
    rowsSeries->setName(spec_.seriesName);
    rowsSeries->setPen(QPen(impl_->colour, 2));
    impl_->attach(rowsSeries);
    if (!impl_->rowsLine) impl_->rowsLine = newLine();
    impl_->rowsLine->setAxesOf(rowsSeries);
    impl_->rowsLine->setPen(QPen(impl_->colour, 2));
    drawRows(first, last);
    if (!averages_.empty() && rows > 0) drawAverage(first, last, added);
    if (spec_.level && rows > 0) {
        if (const auto level = spec_.level()) {
            auto* line = new QLineSeries();
            line->setPen(QPen(QColor(230, 120, 0), 2, Qt::DashLine));
            line->append(impl_->fullMin, *level);
            line->append(impl_->fullMax, *level);
            added(line, spec_.levelName.arg(*level));
        }
    }
    // The legend names what was added; the rows' line once, under its own name.
    QStringList named;
    for (QLegendMarker* marker : impl_->chart->legend()->markers()) {
        const QString label = marker->label();
        marker->setVisible(!label.isEmpty() && !named.contains(label));
        named << label;
    }
}

void RecordChart::drawAverage(std::size_t first, std::size_t last,
                              const std::function<void(QAbstractSeries*, const QString&)>& added) {
    // A smooth line: a thinned chart draws one row in as many as share a pixel. It breaks where
    // its window held no value: no straight line across weeks without a record.
    const std::size_t step =
        thinned_
            ? std::max<std::size_t>(
                  1, static_cast<std::size_t>(static_cast<double>(last - first + 1) / plotPixels()))
            : 1;
    const double widestGap = static_cast<double>(spec_.averageDays) / daysAPlace();
    std::vector<QPointF> points;
    std::vector<std::size_t> breaks;
    bool broken = false;
    std::size_t sinceDrawn = step;
    for (std::size_t i = first; i <= last; ++i) {
        if (i > first && placeOf(i) - placeOf(i - 1) > widestGap) broken = true;
        if (std::isnan(averages_[i])) {
            broken = true;
            continue;
        }
        if (!broken && ++sinceDrawn < step) continue;
        if (broken && !points.empty()) breaks.push_back(points.size());
        broken = false;
        sinceDrawn = 0;
        points.emplace_back(placeOf(i), averages_[i]);
    }
    // A series of no points names the average in the legend and gives it its axes.
    auto* series = new QLineSeries();
    const QPen pen(impl_->colour.lighter(170), 2);
    series->setPen(pen);
    added(series, QStringLiteral("%1日移動平均").arg(spec_.averageDays));
    impl_->averageSeries = series;
    if (!impl_->averageLine) {
        impl_->averageLine = newLine();
        impl_->averageLine->setZValue(impl_->rowsLine->zValue() - 1);  // under the rows' line
    }
    impl_->averageLine->setAxesOf(series);
    impl_->averageLine->setPen(pen);
    impl_->averageLine->setPoints(std::move(points), std::move(breaks), false);
}

void RecordChart::drawRows(std::size_t first, std::size_t last) {
    // Rows without a value break the line, so a month without weights is a gap; on a time axis,
    // so does a day (a week) without a record.
    std::vector<QPointF> points;
    std::vector<std::size_t> breaks;
    bool broken = false;
    auto point = [&](std::size_t row) {
        const double at = placeOf(row);
        if (!thinned_ && !points.empty() && at - points.back().x() > 1) broken = true;
        if (broken && !points.empty()) breaks.push_back(points.size());
        broken = false;
        points.emplace_back(at, values_[row]);
    };
    const std::size_t rows = values_.size();
    if (!thinned_) {
        for (std::size_t i = 0; i < rows; ++i) {
            if (!std::isnan(values_[i]))
                point(i);
            else
                broken = true;
        }
        impl_->rowsLine->setPoints(std::move(points), std::move(breaks), true);
        return;
    }
    // More rows than the plot has pixels: each column of the plot drawn as its lowest and highest
    // value, so no peak is lost and the points drawn stay as few as the pixels whatever the
    // number of rows.
    // A column two pixels wide: its two points are as many as the plot has pixels.
    const double placesPerColumn = (placeOf(last) - placeOf(first) + 1) / (plotPixels() / 2);
    bool inColumn = false;
    std::size_t low = 0, high = 0;
    long column = -1;
    auto endColumn = [&] {
        if (!inColumn) return;
        point(std::min(low, high));
        if (low != high) point(std::max(low, high));
        inColumn = false;
    };
    // A gap narrower than a column is too narrow to see: the line breaks only where a whole
    // column has no value, so the points stay two a column however many days lack one.
    for (std::size_t i = first; i <= last && rows > 0; ++i) {
        if (std::isnan(values_[i])) continue;
        const auto at = static_cast<long>((placeOf(i) - placeOf(first)) / placesPerColumn);
        if (at != column) {
            endColumn();
            if (column >= 0 && at > column + 1) broken = true;
            column = at;
        }
        if (!inColumn || values_[i] < values_[low]) low = i;
        if (!inColumn || values_[i] > values_[high]) high = i;
        inColumn = true;
    }
    endColumn();
    impl_->rowsLine->setPoints(std::move(points), std::move(breaks), false);
}

RecordChart* makeLineChart(QWidget* parent, QueryResult& source, const LineChartSpec& spec) {
    auto* chart = new RecordChart(RecordChart::Kind::Line, source, parent);
    chart->setup(spec);
    chart->show();  // shown with its page, also when made after the page came on view
    return chart;
}

RecordChart* makeRouteChart(QWidget* parent, QueryResult& source) {
    auto* chart = new RecordChart(RecordChart::Kind::Route, source, parent);
    chart->setupRoute();
    chart->show();
    return chart;
}
