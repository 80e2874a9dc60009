#pragma once

#include <QMainWindow>
#include <functional>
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
    using ErrorBox = std::function<void(const QString& message)>;
    // Failures of printing go to the error box; the window stays open.
    ReportPreviewWindow(ReportDefinition definition, const QueryResult& rows, ErrorBox errorBox,
                        QWidget* parent);
    ~ReportPreviewWindow() override;
    QPrintPreviewWidget* preview() const { return preview_; }
    QPrinter* printer() const { return printer_.get(); }
    int pageCount() const { return pages_; }
    // The failure of the last drawing of the pages, if it failed.
    const std::optional<QString>& renderError() const { return renderError_; }
    // Asks for the printer, then prints.
    void print();
    // Prints on the printer as it is set.
    void printNow();

  private:
    // Draws the pages; called from inside the preview widget, so it never lets a failure out.
    void render(QPrinter* printer);

    ReportDefinition definition_;
    const QueryResult& rows_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_ = nullptr;
    std::unique_ptr<QLabel> status_;
    ErrorBox errorBox_;
    std::optional<QString> renderError_;
    bool printing_ = false;
    int pages_ = 0;
};

// Finds "WalkRecord.rav" in the program's folder, reads it once, and opens the preview.
class WalkReport {
  public:
    static constexpr auto kFileName = "WalkRecord.rav";
    static constexpr qint64 kMaxDefinitionBytes = 1024 * 1024;
    // Throws AppError when the definition is missing, not a regular file of sane size or
    // unreadable, or when its pages cannot be drawn.
    ReportPreviewWindow* open(QWidget* owner, const QString& programFolder,
                              const QueryResult& history, ReportPreviewWindow::ErrorBox errorBox);

  private:
    std::optional<ReportDefinition> definition_;
};
