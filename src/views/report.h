#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPrinter;
class QueryResult;

// The walk report's layout, read from its definition file (format described in the file).
struct ReportColumn {
    QString field;
    QString title;
    double widthMm = 20;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool total = false;
};

struct ReportDefinition {
    QString title;
    bool landscape = false;
    bool letter = false;
    int fontPoints = 8;
    double marginMm = 12;
    QString footer = QStringLiteral("%p / %P");
    QString totalsCaption = QStringLiteral("合計");
    std::vector<ReportColumn> columns;
};

// Throws AppError naming the line that cannot be read.
ReportDefinition parseReportDefinition(const QString& text);

// Sets the printer's paper from the definition.
void applyPaper(const ReportDefinition& definition, QPrinter& printer);

// Draws the report of every row of the source onto the printer; calls progress before each
// page. Returns the number of pages.
int renderWalkReport(const ReportDefinition& definition, const QueryResult& rows, QPrinter& printer,
                     const std::function<void(int page)>& progress = {});
