#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Clock;
class HealthReport;
class Prompter;
class QComboBox;
class QDateEdit;
class QLabel;
class QPrinter;
class QPushButton;
class RecordStore;

// The health report's dialog: a period (this month, last month, the last three months, this
// year, or days chosen), then a preview, a PDF file or the printer. It reads the records only
// when asked for one of the three, and writes nothing but the PDF the user names.
class HealthReportDialog : public QDialog {
    Q_OBJECT
  public:
    struct Services {
        RecordStore* store = nullptr;
        const Clock* clock = nullptr;
        Prompter* prompter = nullptr;
        // Files the PDF must never replace.
        QStringList programFiles;
        // The save dialog, given a suggested path: the chosen path, or nothing when cancelled.
        // Empty: the real one.
        std::function<std::optional<QString>(const QString& suggested)> choosePdfFile;
        // The print dialog on the printer: false when cancelled. Empty: the real one.
        std::function<bool(QPrinter& printer)> setUpPrinter;
    };
    HealthReportDialog(Services services, QWidget* parent);
    ~HealthReportDialog() override;

    // The days chosen, first and last.
    std::pair<QDate, QDate> period() const;
    void preview();
    void savePdf();
    void print();

  private:
    // Shows the days of the period chosen, and whether a report can cover them.
    void periodChanged();
    // The report of the days chosen, read now.
    std::unique_ptr<HealthReport> makeReport() const;

    Services services_;
    QComboBox* period_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QLabel* days_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* preview_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* print_ = nullptr;
    QString lastFolder_;
    std::unique_ptr<QPrinter> previewPrinter_;
    std::unique_ptr<HealthReport> previewed_;
};
