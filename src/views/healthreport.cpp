#include "views/healthreport.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <functional>
#include <utility>

#include "platform/outputfile.h"
#include "store/namedqueries.h"
#include "store/querycolumns.h"
#include "store/queryresult.h"
#include "store/recordstore.h"
#include "views/charts.h"
#include "views/csvexport.h"
#include "views/fitting.h"

namespace {
constexpr double kMarginMm = 15;
// The size the charts are laid out at, in the window's pixels: their fonts then read at about
// 8 points across the page's width.
constexpr QSize kChartSize(720, 290);
const QColor kRule(150, 150, 150);
const QColor kHeaderFill(225, 225, 225);

// A period longer than a quarter is charted by weeks: a year of days is a scribble on the page.
constexpr qint64 kMostDaysCharted = 92;

// The chart of a measure over the period's days: the days themselves with their 7-day average,
// or for a long period each week's mean.
LineChartSpec chartSpec(const char* name, const char* measure, columns::PeriodDay value,
                        const char* unit, bool byWeeks) {
    LineChartSpec spec{QString::fromLatin1(name),
                       byWeeks ? QStringLiteral("週ごとの平均%1").arg(QString::fromUtf8(measure))
                               : QStringLiteral("日別%1").arg(QString::fromUtf8(measure)),
                       columnName(columns::PeriodDay::Date),
                       columnName(value),
                       QColor(Qt::blue),
                       QString::fromUtf8(unit),
                       QPoint(17, 16),
                       true};
    if (byWeeks) {
        spec.places = LineChartSpec::Places::Weeks;
        spec.weekMeans = true;
        spec.seriesName = QStringLiteral("記録した日の平均（記録のない週は空白）");
    } else {
        spec.places = LineChartSpec::Places::Days;
        spec.averageDays = 7;
        spec.seriesName = QString::fromUtf8(measure) + QStringLiteral("（記録のない日は空白）");
    }
    return spec;
}

// Text wrapped to a width, at any place between characters where a line may break.
class Paragraph {
  public:
    Paragraph(const QString& text, const QFont& font, double width, QPaintDevice* device)
        : layout_(QString(text).replace(u'\n', QChar::LineSeparator), font, device) {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
        layout_.setCacheEnabled(true);
        const double leading = QFontMetricsF(font, device).leading();
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height_));
            height_ += line.height() + leading;
        }
        layout_.endLayout();
    }
    double height() const { return height_; }
    void draw(QPainter& painter, QPointF at) const { layout_.draw(&painter, at); }

  private:
    QTextLayout layout_;
    double height_ = 0;
};

// The report's pages: blocks placed one under another, each whole on one page; a day-table row
// that starts a page has the table's headings drawn above it.
class PageFlow {
  public:
    using Draw = std::function<void(QPainter&, double top)>;

    explicit PageFlow(QPagedPaintDevice& device) : device_(device) {
        const double dpi = device.logicalDpiY();
        pixelsPerMm_ = dpi / 25.4;
        area_ = device.pageLayout().paintRectPixels(device.logicalDpiX());
        footerFont_ = printFont(7.5);
        bottom_ = area_.height() - QFontMetricsF(footerFont_, &device).height() - mm(3);
    }
    double mm(double millimetres) const { return millimetres * pixelsPerMm_; }
    double width() const { return area_.width(); }
    QPagedPaintDevice& device() { return device_; }

    void setTableHeading(double height, Draw draw) { tableHeading_ = {height, std::move(draw)}; }
    // withNext: the room the next block takes, kept on the same page (under a section's name).
    void add(double height, Draw draw, bool tableRow = false, double withNext = 0) {
        // The table's headings go above its first row and above every row that starts a page.
        auto headed = [&] { return tableRow && tableHeading_.draw && (!inTable_ || top_ == 0); };
        const double needed = height + withNext + (headed() ? tableHeading_.height : 0);
        if (top_ > 0 && top_ + needed > bottom_) {
            ++page_;
            top_ = 0;
        }
        if (headed()) place(tableHeading_.height, tableHeading_.draw);
        inTable_ = tableRow;
        place(height, std::move(draw));
    }
    // Leaves room under the last block.
    void space(double height) {
        if (top_ > 0) top_ += height;
    }

    int draw(QPainter& painter, const QString& footer) const {
        for (int page = 0; page <= page_; ++page) {
            if (page > 0) device_.newPage();
            for (const Placed& p : placed_)
                if (p.page == page) p.draw(painter, p.top);
            painter.setFont(footerFont_);
            painter.setPen(Qt::black);
            const QRectF line(0, bottom_ + mm(3), width(), area_.height() - bottom_ - mm(3));
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, footer);
            painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("%1 / %2").arg(page + 1).arg(page_ + 1));
        }
        return page_ + 1;
    }

  private:
    struct Block {
        double height = 0;
        Draw draw;
    };
    struct Placed {
        int page;
        double top;
        Draw draw;
    };
    void place(double height, Draw draw) {
        placed_.push_back({page_, top_, std::move(draw)});
        top_ += height;
    }

    QPagedPaintDevice& device_;
    double pixelsPerMm_ = 1;
    QRectF area_;
    QFont footerFont_;
    double bottom_ = 0;
    Block tableHeading_;
    std::vector<Placed> placed_;
    int page_ = 0;
    double top_ = 0;
    bool inTable_ = false;
};

void addTitle(PageFlow& flow, const HealthReportContent& c) {
    const QFont title = printFont(16, true);
    const QFont heading = printFont(9.5);
    const double titleHeight = QFontMetricsF(title, &flow.device()).height();
    const double lineHeight = QFontMetricsF(heading, &flow.device()).height() * 1.25;
    const double height =
        titleHeight + flow.mm(2) + lineHeight * static_cast<double>(c.heading.size()) + flow.mm(2);
    const double width = flow.width();
    const double rule = flow.mm(0.4), gap = flow.mm(2);
    flow.add(height, [=, text = c.title, lines = c.heading](QPainter& painter, double top) {
        painter.setPen(Qt::black);
        painter.setFont(title);
        painter.drawText(QRectF(0, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         text);
        painter.setFont(heading);
        double y = top + titleHeight + gap;
        for (const QString& line : lines) {
            painter.drawText(QRectF(0, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             line);
            y += lineHeight;
        }
        painter.setPen(QPen(Qt::black, rule));
        painter.drawLine(QPointF(0, top + height - rule), QPointF(width, top + height - rule));
    });
    flow.space(flow.mm(4));
}

// A section's name, kept on the page of what follows it (withNext high).
void addSection(PageFlow& flow, const QString& name, double withNext) {
    const QFont font = printFont(11, true);
    const double height = QFontMetricsF(font, &flow.device()).height() * 1.4;
    const double width = flow.width();
    flow.add(
        height,
        [=](QPainter& painter, double top) {
            painter.setPen(Qt::black);
            painter.setFont(font);
            painter.drawText(QRectF(0, top, width, height), Qt::AlignLeft | Qt::AlignVCenter, name);
        },
        false, withNext);
}

void addParagraph(PageFlow& flow, const QString& text, const QFont& font, double indent = 0) {
    auto paragraph = std::make_shared<Paragraph>(text, font, flow.width() - indent, &flow.device());
    flow.add(paragraph->height() + flow.mm(0.8), [=](QPainter& painter, double top) {
        painter.setPen(Qt::black);
        paragraph->draw(painter, QPointF(indent, top));
    });
}

void addSummary(PageFlow& flow, const HealthReportContent& c) {
    const QFont font = printFont(9.5);
    const double pad = flow.mm(1.1);
    const double height = QFontMetricsF(font, &flow.device()).height() + 2 * pad;
    addSection(flow, QStringLiteral("まとめ"), height);
    const double labelWidth = flow.mm(62), width = flow.mm(150), rule = flow.mm(0.15);
    for (const auto& line : c.summary) {
        flow.add(height,
                 [=, label = line.first, value = line.second](QPainter& painter, double top) {
                     painter.setFont(font);
                     painter.setPen(Qt::black);
                     painter.drawText(QRectF(pad, top, labelWidth - pad, height),
                                      Qt::AlignLeft | Qt::AlignVCenter, label);
                     painter.drawText(QRectF(labelWidth, top, width - labelWidth, height),
                                      Qt::AlignLeft | Qt::AlignVCenter, value);
                     painter.setPen(QPen(kRule, rule));
                     painter.drawLine(QPointF(0, top + height), QPointF(width, top + height));
                 });
    }
    flow.space(flow.mm(2.5));
    const QFont noteFont = printFont(7.5);
    for (const QString& note : c.notes) addParagraph(flow, QStringLiteral("※ ") + note, noteFont);
    flow.space(flow.mm(4));
}

void addCharts(PageFlow& flow, const std::vector<std::unique_ptr<RecordChart>>& charts) {
    if (charts.empty()) return;
    const double width = flow.width();
    const double height = width * kChartSize.height() / kChartSize.width();
    addSection(flow, QStringLiteral("グラフ"), height + flow.mm(3));
    for (const auto& chart : charts) {
        RecordChart* drawn = chart.get();
        flow.add(height + flow.mm(3), [=](QPainter& painter, double top) {
            drawn->printOn(painter, QRectF(0, top, width, height));
        });
    }
    flow.space(flow.mm(2));
}

void addDays(PageFlow& flow, const HealthReportContent& c) {
    if (c.dayRows.empty()) return;
    const QFont font = printFont(8);
    const QFont bold = printFont(8, true);
    const double pad = flow.mm(0.9), rule = flow.mm(0.15);
    // Widths of the fixed columns; the last (the memo) takes the rest of the line.
    std::vector<double> widths;
    for (const double millimetres : {28.0, 15.0, 17.0, 17.0, 16.0, 20.0}) {
        if (widths.size() + 1 >= static_cast<std::size_t>(c.dayColumns.size())) break;
        widths.push_back(flow.mm(millimetres));
    }
    double fixed = 0;
    for (const double w : widths) fixed += w;
    widths.push_back(flow.width() - fixed);
    const double width = flow.width();
    const double lineHeight = QFontMetricsF(font, &flow.device()).height();
    // One row's cells: the fixed ones in a line, numbers to the right, the last one wrapped.
    auto drawCells = [=](QPainter& painter, double top, double height, const QStringList& cells,
                         const Paragraph* last) {
        double x = 0;
        for (qsizetype i = 0; i + 1 < cells.size() && i + 1 < qsizetype(widths.size()); ++i) {
            const Qt::Alignment align = i == 0 ? Qt::AlignLeft : Qt::AlignRight;
            painter.drawText(QRectF(x + pad, top, widths[i] - 2 * pad, lineHeight + 2 * pad),
                             align | Qt::AlignVCenter, cells[i]);
            x += widths[i];
        }
        if (last) last->draw(painter, QPointF(x + 3 * pad, top + pad));
        painter.setPen(QPen(kRule, rule));
        painter.drawLine(QPointF(0, top + height), QPointF(width, top + height));
        painter.setPen(Qt::black);
    };
    const double headingHeight = lineHeight + 2 * pad;
    flow.setTableHeading(headingHeight, [=, columns = c.dayColumns](QPainter& painter, double top) {
        painter.fillRect(QRectF(0, top, width, headingHeight), kHeaderFill);
        painter.setFont(bold);
        painter.setPen(Qt::black);
        const auto heading = std::make_shared<Paragraph>(columns.value(columns.size() - 1), bold,
                                                         widths.back() - 4 * pad, painter.device());
        drawCells(painter, top, headingHeight, columns, heading.get());
    });
    bool first = true;
    for (const QStringList& row : c.dayRows) {
        auto memo = std::make_shared<Paragraph>(row.value(row.size() - 1), font,
                                                widths.back() - 4 * pad, &flow.device());
        const double height = std::max(lineHeight, memo->height()) + 2 * pad;
        if (std::exchange(first, false))
            addSection(flow, QStringLiteral("日ごとの記録"), headingHeight + height);
        flow.add(
            height,
            [=](QPainter& painter, double top) {
                painter.setFont(font);
                painter.setPen(Qt::black);
                drawCells(painter, top, height, row, memo.get());
            },
            true);
    }
}
}  // namespace

HealthReport::HealthReport(Database& db, HealthReportContent content)
    : content_(std::move(content)),
      rows_(std::make_unique<QueryResult>(db, queries::periodDays())) {
    if (!content_.emptyNotice.isEmpty()) return;
    rows_->open(RecordStore::periodParams(content_.first, content_.last));
    const QDate upTo = content_.chartsUpTo.isValid() ? content_.chartsUpTo : content_.last;
    const bool byWeeks = content_.first.daysTo(upTo) + 1 > kMostDaysCharted;
    LineChartSpec steps =
        chartSpec("reportStepsChart", "歩数", columns::PeriodDay::Steps, "（歩）", byWeeks);
    if (const auto target = content_.targetSteps) {
        steps.level = [level = static_cast<double>(*target)] { return std::optional(level); };
        steps.levelName = QStringLiteral("目標歩数（%1歩）");
    }
    std::vector<LineChartSpec> specs = {steps};
    if (content_.weightRecorded)
        specs.push_back(
            chartSpec("reportWeightChart", "体重", columns::PeriodDay::Weight, "（kg）", byWeeks));
    if (content_.bodyFatRecorded)
        specs.push_back(chartSpec("reportBodyFatChart", "体脂肪率", columns::PeriodDay::BodyFat,
                                  "（%）", byWeeks));
    for (LineChartSpec& spec : specs) {
        spec.spanned = std::pair(content_.first, upTo);
        auto chart = std::make_unique<RecordChart>(RecordChart::Kind::Line, *rows_, nullptr);
        chart->resize(kChartSize);
        chart->setup(spec);
        charts_.push_back(std::move(chart));
    }
}

HealthReport::~HealthReport() = default;

void HealthReport::setUpPage(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
}

int HealthReport::render(QPagedPaintDevice& device) const {
    PageFlow flow(device);
    addTitle(flow, content_);
    if (!content_.emptyNotice.isEmpty()) {
        addParagraph(flow, content_.emptyNotice, printFont(11));
    } else {
        addSummary(flow, content_);
        addCharts(flow, charts_);
        addDays(flow, content_);
    }
    QPainter painter(&device);
    if (!painter.isActive()) return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    return flow.draw(painter, content_.footer);
}

std::optional<QString> saveHealthReportPdf(const HealthReport& report, const QString& path) {
    OutputFile file(path);
    if (const int why = file.open(); why != 0) return outputFailureText(path, why);
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(report.content().footer);  // the title, the name and the period, once each
        pdf.setCreator(QStringLiteral("Zeltamora 1.0"));
        pdf.setResolution(300);
        HealthReport::setUpPage(pdf);
        if (report.render(pdf) == 0 || file.writeFailure() != 0)
            return outputFailureText(path, file.writeFailure() != 0 ? file.writeFailure() : EIO);
    }  // the writer puts its last bytes out as it goes
    if (const int why = file.commit(); why != 0) return outputFailureText(path, why);
    return std::nullopt;
}
