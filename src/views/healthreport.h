#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Database;
class QPagedPaintDevice;
class QueryResult;
class RecordChart;

// A health report of a period, worded by the caller: laid out here on A4 pages, with charts of
// the period's records drawn by the window's own chart code.
struct HealthReportContent {
    QString title;
    QStringList heading;  // the lines under the title
    QString footer;       // on every page, left of its number
    std::vector<std::pair<QString, QString>> summary;
    QStringList notes;  // under the summary
    // A period without records: said in place of the figures, the charts and the days.
    QString emptyNotice;
    QStringList dayColumns;  // the day table's headings; its last column wraps
    std::vector<QStringList> dayRows;
    QDate first;  // the days the charts show
    QDate last;
    QDate chartsUpTo;  // the last day their axes span: today when the period ends after it
    std::optional<qint64> targetSteps;  // the level of the steps chart
    bool weightRecorded = false;        // a chart only for a value recorded in the period
    bool bodyFatRecorded = false;
};

class HealthReport {
  public:
    // Reads the period's records for the charts.
    HealthReport(Database& db, HealthReportContent content);
    ~HealthReport();
    HealthReport(const HealthReport&) = delete;
    HealthReport& operator=(const HealthReport&) = delete;

    const HealthReportContent& content() const { return content_; }
    // A4 portrait with the report's margins.
    static void setUpPage(QPagedPaintDevice& device);
    // Draws every page on the device as it is set up; returns their number.
    int render(QPagedPaintDevice& device) const;

  private:
    HealthReportContent content_;
    std::unique_ptr<QueryResult> rows_;
    std::vector<std::unique_ptr<RecordChart>> charts_;
};

// Writes the report as a PDF to a new file beside the path and puts it in place only when it is
// whole and on the disk; a new file is the user's alone. The message when it was not written.
std::optional<QString> saveHealthReportPdf(const HealthReport& report, const QString& path);
