#include "views/report.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include "core/apperror.h"
#include "core/conversions.h"
#include "store/queryresult.h"

ReportDefinition parseReportDefinition(const QString& text) {
    ReportDefinition d;
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype eq = line.indexOf(u'=');
        auto bad = [&] {
            return AppError(QStringLiteral("Report definition line %1 cannot be read: %2")
                                .arg(n + 1)
                                .arg(line));
        };
        if (eq < 0) throw bad();
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == u"title") {
            d.title = value;
        } else if (key == u"paper") {
            d.letter = value.contains(QStringLiteral("letter"), Qt::CaseInsensitive);
            d.landscape = value.contains(QStringLiteral("landscape"), Qt::CaseInsensitive);
        } else if (key == u"font") {
            bool ok = false;
            d.fontPoints = value.toInt(&ok);
            if (!ok || d.fontPoints < 4 || d.fontPoints > 72) throw bad();
        } else if (key == u"margin") {
            bool ok = false;
            d.marginMm = value.toDouble(&ok);
            if (!ok || d.marginMm < 0) throw bad();
        } else if (key == u"footer") {
            d.footer = value;
        } else if (key == u"totals") {
            d.totalsCaption = value;
        } else if (key == u"column") {
            const QStringList parts = value.split(u'|');
            if (parts.size() < 3) throw bad();
            ReportColumn c;
            c.field = parts[0].trimmed();
            c.title = parts[1].trimmed();
            bool ok = false;
            c.widthMm = parts[2].trimmed().toDouble(&ok);
            if (!ok || c.widthMm <= 0) throw bad();
            const QString align = parts.value(3).trimmed().toLower();
            c.alignment = align == u"right"    ? Qt::AlignRight
                          : align == u"center" ? Qt::AlignHCenter
                                               : Qt::AlignLeft;
            c.total = parts.value(4).trimmed().toLower() == u"total";
            d.columns.push_back(c);
        } else {
            throw bad();
        }
    }
    if (d.columns.empty()) throw AppError(QStringLiteral("The report definition names no column"));
    return d;
}

void applyPaper(const ReportDefinition& d, QPrinter& printer) {
    printer.setPageSize(QPageSize(d.letter ? QPageSize::Letter : QPageSize::A4));
    printer.setPageOrientation(d.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(d.marginMm, d.marginMm, d.marginMm, d.marginMm),
                           QPageLayout::Millimeter);
}

int renderWalkReport(const ReportDefinition& d, const QueryResult& rows, QPrinter& printer,
                     const std::function<void(int)>& progress) {
    QPainter painter;
    if (!painter.begin(&printer)) throw AppError(QStringLiteral("The printer cannot be opened"));
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF area(0, 0, page.width(), page.height());
    const double dotsPerMm = printer.resolution() / 25.4;

    QFont body;
    body.setPointSizeF(d.fontPoints);
    QFont bold = body;
    bold.setBold(true);
    QFont titleFont = body;
    titleFont.setPointSizeF(d.fontPoints * 1.8);
    titleFont.setBold(true);
    painter.setFont(body);
    const double rowHeight = QFontMetricsF(body, &printer).height() * 1.35;
    const double titleHeight = QFontMetricsF(titleFont, &printer).height() * 1.6;
    const double tableTop = titleHeight + rowHeight;  // title, then the column titles
    const double tableBottom = area.height() - rowHeight * 1.5;
    const int rowsPerPage = std::max(1, static_cast<int>((tableBottom - tableTop) / rowHeight));

    std::vector<int> columnIndex;
    std::vector<double> x;
    double left = 0;
    for (const ReportColumn& c : d.columns) {
        columnIndex.push_back(rows.columnIndex(c.field));
        x.push_back(left);
        left += c.widthMm * dotsPerMm;
    }
    const double tableWidth = std::min(left, area.width());
    const int recordCount = rows.rowCount();
    const bool anyTotal = std::any_of(d.columns.begin(), d.columns.end(),
                                      [](const ReportColumn& c) { return c.total; });
    const int lineCount = recordCount + (anyTotal ? 1 : 0);
    const int pages = std::max(1, (lineCount + rowsPerPage - 1) / rowsPerPage);

    std::vector<Decimal4> totals(d.columns.size());
    auto cell = [&](std::size_t c, double y, const QString& text) {
        const QRectF box(x[c] + dotsPerMm, y, (d.columns[c].widthMm - 2) * dotsPerMm, rowHeight);
        // A text wider than its column ends with "…" instead of being cut through a character.
        const QString shown =
            QFontMetricsF(painter.font(), &printer).elidedText(text, Qt::ElideRight, box.width());
        painter.drawText(box, static_cast<int>(d.columns[c].alignment | Qt::AlignVCenter), shown);
    };
    int line = 0;
    for (int p = 1; p <= pages; ++p) {
        if (progress) progress(p);
        if (p > 1) printer.newPage();
        painter.setFont(titleFont);
        painter.drawText(QRectF(0, 0, area.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         d.title);
        painter.setFont(bold);
        for (std::size_t c = 0; c < d.columns.size(); ++c) cell(c, titleHeight, d.columns[c].title);
        painter.drawLine(QPointF(0, tableTop), QPointF(tableWidth, tableTop));
        painter.setFont(body);
        double y = tableTop;
        for (int slot = 0; slot < rowsPerPage && line < lineCount; ++slot, ++line, y += rowHeight) {
            if (line < recordCount) {
                for (std::size_t c = 0; c < d.columns.size(); ++c) {
                    const QString text = rows.text(line, columnIndex[c]);
                    cell(c, y, text);
                    if (d.columns[c].total && !text.isEmpty())
                        totals[c] = totals[c] + conv::toDecimal4(text);
                }
            } else {
                painter.setFont(bold);
                painter.drawLine(QPointF(0, y), QPointF(tableWidth, y));
                cell(0, y, d.totalsCaption);
                for (std::size_t c = 0; c < d.columns.size(); ++c)
                    if (d.columns[c].total) cell(c, y, totals[c].toText());
                painter.setFont(body);
            }
        }
        QString footer = d.footer;
        footer.replace(QStringLiteral("%P"), QString::number(pages))
            .replace(QStringLiteral("%p"), QString::number(p));
        painter.drawText(QRectF(0, area.height() - rowHeight, area.width(), rowHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter, footer);
    }
    painter.end();
    return pages;
}
