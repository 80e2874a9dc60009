#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>

#include "views/report.h"

class QLabel;
class QPrintPreviewWidget;
class QPrinter;

// The report's preview window: not modal, opened maximised at 100 %; it prints (to a printer
// or a PDF file) but offers no saving.
class ReportPreviewWindow : public QMainWindow {
    Q_OBJECT
public:
    ReportPreviewWindow(ReportDefinition definition, const QueryResult& rows, QWidget* parent);
    ~ReportPreviewWindow() override;
    QPrintPreviewWidget* preview() const { return preview_; }
    int pageCount() const { return pages_; }
    void print();

private:
    void render(QPrinter* printer);

    ReportDefinition definition_;
    const QueryResult& rows_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_ = nullptr;
    std::unique_ptr<QLabel> status_;
    bool printing_ = false;
    int pages_ = 0;
};

// Finds "WalkRecord.rav" in the program's folder, reads it once, and opens the preview.
class WalkReport {
public:
    static constexpr auto kFileName = "WalkRecord.rav";
    // Throws AppError when the definition is missing or unreadable.
    ReportPreviewWindow* open(QWidget* owner, const QString& programFolder, const QueryResult& history);

private:
    std::optional<ReportDefinition> definition_;
};
