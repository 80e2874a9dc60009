/*
 * Lets the user look over an import plan and change the options it was made with, before anything
 * is stored. The two option groups start hidden, and showing one also makes readOptions() report
 * its choices, so the offer calls belong before the first read of options that should contain
 * them. User changes leave as signals only; the dialog never reads a file or stores a day itself.
 * The answer comes back through showPlan() or showFailure(), which record in hasWrites_ whether
 * there is something to apply. That flag and working_ together decide the apply button, and
 * working_ alone decides whether the dialog may close.
 */
#include "ui/datamanagement/importpreview.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "views/fitting.h"

namespace {
// Builds an item without the editable flag: the table shows a plan, and typing into it would
// change nothing in that plan. Selectable stays on so that whole rows can be marked.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}
}  // namespace

ImportPreview::ImportPreview(const QString& path, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ImportPreview"));
    setWindowTitle(QStringLiteral("取り込みのプレビュー"));
    resize(900, 620);
    auto* layout = new QVBoxLayout(this);
    file_ = new QLabel(QStringLiteral("ファイル: ") + QDir::toNativeSeparators(path), this);
    file_->setObjectName(QStringLiteral("lblImportFile"));
    layout->addWidget(file_);

    // Parent of every CSV control, the memo box on the first line included, so that hiding,
    // showing or disabling this one widget covers them all.
    csvOptions_ = new QWidget(this);
    // The file's reading on one line, the columns on the next: header names need the room.
    auto* rows = new QVBoxLayout(csvOptions_);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* options = new QHBoxLayout;
    rows->addLayout(options);
    columns_ = new QHBoxLayout;
    rows->addLayout(columns_);
    options->addWidget(new QLabel(QStringLiteral("文字コード"), csvOptions_));
    encoding_ = new QComboBox(csvOptions_);
    encoding_->setObjectName(QStringLiteral("cmbImportEncoding"));
    // Each entry carries its enum value as item data. Selecting goes through findData() and
    // reading through currentData(), so entries can be reordered or reworded without changing what
    // is read.
    encoding_->addItem(QStringLiteral("自動"), int(imports::Encoding::Auto));
    encoding_->addItem(QStringLiteral("UTF-8"), int(imports::Encoding::Utf8));
    encoding_->addItem(QStringLiteral("シフトJIS (CP932)"), int(imports::Encoding::Cp932));
    options->addWidget(encoding_);
    options->addWidget(new QLabel(QStringLiteral("見出しの行"), csvOptions_));
    headerLine_ = new QSpinBox(csvOptions_);
    headerLine_->setObjectName(QStringLiteral("spnImportHeaderLine"));
    headerLine_->setRange(1, 9999);
    headerLine_->setKeyboardTracking(false);  // one new reading per number, not per digit
    options->addWidget(headerLine_);
    options->addStretch();
    dateColumn_ = columnChoice(columns_, "cmbImportDate", QStringLiteral("日付"));
    stepsColumn_ = columnChoice(columns_, "cmbImportSteps", QStringLiteral("歩数"));
    weightColumn_ = columnChoice(columns_, "cmbImportWeight", QStringLiteral("体重"));
    fatColumn_ = columnChoice(columns_, "cmbImportBodyFat", QStringLiteral("体脂肪率"));
    // On the first line, where it has room: the four values' names need the second line whole.
    memoColumn_ = columnChoice(options, "cmbImportMemo", QStringLiteral("メモ"));
    // The explicit hide keeps the group out of sight when the dialog itself is shown.
    // readOptions() takes the hidden state to mean that there are no CSV choices to report.
    csvOptions_->hide();
    layout->addWidget(csvOptions_);

    clockOption_ = new QWidget(this);
    auto* clockRow = new QHBoxLayout(clockOption_);
    clockRow->setContentsMargins(0, 0, 0, 0);
    clockRow->addWidget(new QLabel(QStringLiteral("時刻の基準"), clockOption_));
    clock_ = new QComboBox(clockOption_);
    clock_->setObjectName(QStringLiteral("cmbImportClock"));
    clock_->addItem(QStringLiteral("UTC (協定世界時)"), int(imports::WrittenZone::Utc));
    clock_->addItem(QStringLiteral("この PC の時刻"), int(imports::WrittenZone::Local));
    clockRow->addWidget(clock_);
    clockRow->addStretch();
    clockOption_->hide();
    layout->addWidget(clockOption_);

    overwrite_ = new QCheckBox(QStringLiteral("今の挑戦の登録済みの日も上書きする"), this);
    overwrite_->setObjectName(QStringLiteral("ckbImportOverwrite"));
    layout->addWidget(overwrite_);
    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("lblImportCounts"));
    counts_->setWordWrap(true);
    layout->addWidget(counts_);

    days_ = new QTableWidget(0, 3, this);
    days_->setObjectName(QStringLiteral("dbgImportPreview"));
    days_->setHorizontalHeaderLabels(
        {QStringLiteral("日付"), QStringLiteral("結果"), QStringLiteral("内容")});
    days_->setColumnWidth(0, 120);
    days_->setColumnWidth(1, 190);
    days_->horizontalHeader()->setStretchLastSection(true);
    days_->verticalHeader()->hide();
    days_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    days_->setSelectionBehavior(QAbstractItemView::SelectRows);
    days_->setWordWrap(false);
    days_->setItemDelegate(new WholeTextDelegate(days_));
    layout->addWidget(days_, 1);
    notes_ = new QLabel(this);
    notes_->setObjectName(QStringLiteral("lblImportNotes"));
    notes_->setWordWrap(true);
    layout->addWidget(notes_);

    auto* bottom = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("prgImport"));
    // The same scale as showProgress(): 250 fills a quarter of the bar, 1000 all of it.
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    bottom->addWidget(progress_, 1);
    apply_ = new QPushButton(QStringLiteral("取り込む(&I)"), this);
    apply_->setObjectName(QStringLiteral("btnImportApply"));
    apply_->setEnabled(false);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel_->setObjectName(QStringLiteral("btnImportCancel"));
    bottom->addWidget(apply_);
    bottom->addWidget(cancel_);
    layout->addLayout(bottom);

    // A combo's activated comes only from the user's choice, so filling the boxes from code asks
    // for no new reading. The spin box's valueChanged also fires on setValue(), which is why
    // offerCsvLayout() blocks it.
    connect(encoding_, &QComboBox::activated, this, &ImportPreview::layoutChanged);
    connect(headerLine_, &QSpinBox::valueChanged, this, &ImportPreview::layoutChanged);
    for (QComboBox* box : {dateColumn_, stepsColumn_, weightColumn_, fatColumn_, memoColumn_})
        connect(box, &QComboBox::activated, this, &ImportPreview::optionsChanged);
    connect(overwrite_, &QCheckBox::toggled, this, &ImportPreview::optionsChanged);
    connect(clock_, &QComboBox::activated, this, &ImportPreview::optionsChanged);
    connect(apply_, &QPushButton::clicked, this, &ImportPreview::applyRequested);
    // One button with two meanings. During work it only emits the request and the dialog stays
    // open, still refusing to close until setWorking(false) is called; otherwise it closes the
    // preview.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (working_)
            emit cancelRequested();
        else
            reject();
    });
}

// Adds a caption and an empty box to the row; the entries come with offerCsvLayout(). Both are
// children of csvOptions_ whichever row they sit in. The accessible name is the caption with の列
// added, for example 日付の列.
QComboBox* ImportPreview::columnChoice(QHBoxLayout* row, const char* name, const QString& caption) {
    row->addWidget(new QLabel(caption, csvOptions_));
    auto* box = new QComboBox(csvOptions_);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(caption + QStringLiteral("の列"));
    row->addWidget(box, 1);
    return box;
}

// May run again when another encoding or header line gives a different header: each column box is
// emptied and refilled, so earlier column choices are replaced by those in the layout.
void ImportPreview::offerCsvLayout(const imports::CsvLayout& layout) {
    csvOptions_->show();
    encoding_->setCurrentIndex(encoding_->findData(int(layout.encoding)));
    const QSignalBlocker quiet(headerLine_);  // showing what was found is no change
    headerLine_->setValue(layout.headerLine);
    const std::pair<QComboBox*, int> choices[] = {{dateColumn_, layout.columns.date},
                                                  {stepsColumn_, layout.columns.steps},
                                                  {weightColumn_, layout.columns.weight},
                                                  {fatColumn_, layout.columns.bodyFat},
                                                  {memoColumn_, layout.columns.memo}};
    for (const auto& [box, chosen] : choices) {
        box->clear();
        // The data is the column's index counted from 0, with -1 for no column, while the text
        // counts from 1. A header of 日付 and 歩数 gives なし (-1), "1: 日付" (0) and "2: 歩数" (1), so a
        // steps column of 1 selects the third entry.
        box->addItem(QStringLiteral("なし"), -1);
        // The header's name is filled in last, so a "%1" inside a name is shown as it is and not
        // taken for a place to fill.
        for (int i = 0; i < layout.header.size(); ++i)
            box->addItem(QStringLiteral("%1: %2").arg(i + 1).arg(layout.header[i]), i);
        box->setCurrentIndex(box->findData(chosen));
    }
}

// Setting the index from code does not fire activated, so showing the clock asks for no new
// preview.
void ImportPreview::offerClock(imports::WrittenZone taken) {
    clockOption_->show();
    clock_->setCurrentIndex(clock_->findData(int(taken)));
}

// Collects only what was offered; a group still hidden leaves its fields at the defaults of
// ReadOptions. It asks isHidden() and not isVisible(), because a group already offered also counts
// as not visible while the dialog itself is not on screen.
imports::ReadOptions ImportPreview::readOptions() const {
    imports::ReadOptions options;
    if (!clockOption_->isHidden())
        options.clock = static_cast<imports::WrittenZone>(clock_->currentData().toInt());
    // Without this return the still empty column boxes would be read too, and their missing data
    // would turn into 0, which means the first column and not none.
    if (csvOptions_->isHidden()) return options;
    options.encoding = static_cast<imports::Encoding>(encoding_->currentData().toInt());
    options.headerLine = headerLine_->value();
    imports::CsvColumns columns;
    columns.date = dateColumn_->currentData().toInt();
    columns.steps = stepsColumn_->currentData().toInt();
    columns.weight = weightColumn_->currentData().toInt();
    columns.bodyFat = fatColumn_->currentData().toInt();
    columns.memo = memoColumn_->currentData().toInt();
    options.columns = columns;
    return options;
}

bool ImportPreview::overwrite() const { return overwrite_->isChecked(); }

// Replaces the whole display with the plan. Outcomes are counted in the order of kOutcomes and
// those without days are left out: counts of 3, 0 and 2 give two parts joined by 、. A plan with no
// counts gets its own sentence.
void ImportPreview::showPlan(const imports::ImportPlan& plan) {
    QStringList counts;
    for (const imports::Outcome outcome : imports::kOutcomes)
        if (const qint64 n = plan.count(outcome); n > 0)
            counts << QStringLiteral("%1 %2 日").arg(imports::outcomeText(outcome)).arg(n);
    counts_->setText(counts.isEmpty() ? QStringLiteral("取り込む日はありません")
                                      : counts.join(QStringLiteral("、")));
    // The rows must exist before setItem() can place anything in them. The table owns its items
    // and deletes those replaced or cut off here.
    days_->setRowCount(static_cast<int>(plan.days.size()));
    for (int row = 0; row < static_cast<int>(plan.days.size()); ++row) {
        const imports::PlannedDay& d = plan.days[static_cast<std::size_t>(row)];
        // A day without a valid date keeps its row with an empty first cell, so its outcome and
        // detail can still be read.
        days_->setItem(
            row, 0,
            cell(d.day.isValid() ? d.day.toString(QStringLiteral("yyyy/MM/dd")) : QString()));
        days_->setItem(row, 1, cell(imports::outcomeText(d.outcome)));
        days_->setItem(row, 2, cell(d.detail));
    }
    notes_->setText(plan.notes.join(u'\n'));
    // Kept beyond this call because setWorking(false) needs it to give the button back its state.
    hasWrites_ = plan.hasWrites();
    apply_->setEnabled(hasWrites_);
}

// The message takes the place of the counts, and the previous plan's rows and notes go. Clearing
// hasWrites_ matters as much as disabling the button: otherwise the next setWorking(false) would
// enable it again for a plan no longer shown.
void ImportPreview::showFailure(const QString& message) {
    counts_->setText(message);
    days_->setRowCount(0);
    notes_->clear();
    hasWrites_ = false;
    apply_->setEnabled(false);
}

void ImportPreview::showProgress(int permille) { progress_->setValue(permille); }

// Locks the options while work runs, so that they keep matching what is being worked on. The
// cancel button stays enabled, being the way to ask for a stop. At the end the apply button
// returns only if the last plan had writes, and the bar goes back to 0.
void ImportPreview::setWorking(bool working) {
    working_ = working;
    apply_->setEnabled(!working && hasWrites_);
    csvOptions_->setEnabled(!working);
    clockOption_->setEnabled(!working);
    overwrite_->setEnabled(!working);
    if (!working) progress_->setValue(0);
}

// Esc and the cancel button's idle case both arrive here, so this one test holds for both.
void ImportPreview::reject() {
    if (!working_) QDialog::reject();
}

// The window's close button comes this way. When idle, QDialog's own handler goes on to reject(),
// so closing the window gives the same result as cancelling.
void ImportPreview::closeEvent(QCloseEvent* event) {
    if (working_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
