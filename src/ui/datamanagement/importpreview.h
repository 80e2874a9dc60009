#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

#include "imports/importplan.h"
#include "imports/importrun.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;

// The preview of an import: every day the file brings, with what will happen to it, before
// anything is written. For a CSV file the encoding, the header's line and the columns can be
// changed: a new encoding or header line asks for the header to be read again (layoutChanged),
// every change for a new preview (optionsChanged). 取り込む asks to apply (applyRequested);
// キャンセル asks to stop a reading or storing under way (cancelRequested), or closes the
// preview. While work is under way nothing else closes it: not Esc, not the window's close.
class ImportPreview : public QDialog {
    Q_OBJECT
  public:
    ImportPreview(const QString& path, QWidget* parent);

    // For a CSV file: shows its header's columns, the proposed ones selected.
    void offerCsvLayout(const imports::CsvLayout& layout);
    // For a file whose times do not say their clock, where that is disputed: shows the clock
    // taken, for the user to choose the other.
    void offerClock(imports::WrittenZone taken);
    imports::ReadOptions readOptions() const;
    bool overwrite() const;

    void showPlan(const imports::ImportPlan& plan);
    void showFailure(const QString& message);
    // Progress of a reading or storing, in tenths of a per cent.
    void showProgress(int permille);
    void setWorking(bool working);
    bool working() const { return working_; }
    void reject() override;

    QTableWidget* days() const { return days_; }

  signals:
    void layoutChanged();
    void optionsChanged();
    void applyRequested();
    void cancelRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QComboBox* columnChoice(QHBoxLayout* row, const char* name, const QString& caption);

    QLabel* file_ = nullptr;
    QWidget* csvOptions_ = nullptr;
    QHBoxLayout* columns_ = nullptr;
    QComboBox* encoding_ = nullptr;
    QSpinBox* headerLine_ = nullptr;
    QWidget* clockOption_ = nullptr;
    QComboBox* clock_ = nullptr;
    QComboBox* dateColumn_ = nullptr;
    QComboBox* stepsColumn_ = nullptr;
    QComboBox* weightColumn_ = nullptr;
    QComboBox* fatColumn_ = nullptr;
    QComboBox* memoColumn_ = nullptr;
    QCheckBox* overwrite_ = nullptr;
    QLabel* counts_ = nullptr;
    QTableWidget* days_ = nullptr;
    QLabel* notes_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool working_ = false;
    bool hasWrites_ = false;
};
