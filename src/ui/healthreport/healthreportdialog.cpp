/*
 * Lets the user pick a period and get its health report as a preview, a PDF or a print. The two
 * date fields hold the period whichever way it was chosen: a preset only writes into them, and the
 * rest reads them through period(). Each change of theirs runs periodChanged(), which allows or
 * blocks the three actions. Each action builds its own report from the store at that moment and
 * works inside runGuarded(), where failures are thrown as AppError.
 */
#include "ui/healthreport/healthreportdialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>

#include "core/apperror.h"
#include "core/clock.h"
#include "core/textforms.h"
#include "store/recordstore.h"
#include "ui/healthreport/healthreportcontent.h"
#include "ui/window/controlnames.h"
#include "ui/window/inputfilters.h"
#include "ui/window/prompter.h"
#include "views/csvexport.h"
#include "views/healthreport.h"
#include "walk/healthsummary.h"

namespace {
// The choices of the period combo, in its order; the last is the days set by hand.
constexpr health::Period kPeriods[] = {health::Period::ThisMonth, health::Period::LastMonth,
                                       health::Period::LastThreeMonths, health::Period::ThisYear};

QDateEdit* dayEdit(const char* name, QWidget* parent) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edit->setCalendarPopup(true);
    makeWholeDateTyping(edit);
    return edit;
}

// Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in a date
// field could then set one off.
QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}
}  // namespace

// The store, clock and prompter must be set by the caller; only the two dialog functions have a
// replacement when empty. The clock is needed already during construction, because selecting the
// first period asks it for today.
HealthReportDialog::HealthReportDialog(Services services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("healthReportDialog"));
    setWindowTitle(QStringLiteral("健康レポート"));
    if (!services_.choosePdfFile) {
        services_.choosePdfFile = [this](const QString& suggested) -> std::optional<QString> {
            QFileDialog dialog(this, QStringLiteral("健康レポートを PDF に保存"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setNameFilter(QStringLiteral("PDFファイル (*.pdf)"));
            dialog.setDefaultSuffix(QStringLiteral("pdf"));
            dialog.selectFile(suggested);
            return chosenFile(dialog);
        };
    }
    if (!services_.setUpPrinter) {
        services_.setUpPrinter = [this](QPrinter& printer) {
            QPrintDialog dialog(&printer, this);
            return dialog.exec() == QDialog::Accepted;
        };
    }
    // Where the first save starts: the documents folder, or the home folder if that does not
    // exist. Later saves start in the folder chosen last.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    lastFolder_ = QDir(documents).exists() ? documents : QDir::homePath();

    auto* grid = new QGridLayout(this);
    auto* periodLabel = new QLabel(QStringLiteral("期間(&T)"), this);
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("healthReportPeriod"));
    // The first four entries must stand in the order of kPeriods, since the index is used directly
    // to look up the period. The fifth, index 4, lies past that array and means days set by hand.
    period_->addItems({QStringLiteral("今月"), QStringLiteral("先月"), QStringLiteral("直近3か月"),
                       QStringLiteral("今年"), QStringLiteral("期間を指定")});
    periodLabel->setBuddy(period_);
    from_ = dayEdit("healthReportFrom", this);
    to_ = dayEdit("healthReportTo", this);
    auto* range = new QHBoxLayout;
    range->addWidget(from_);
    range->addWidget(new QLabel(QStringLiteral("から"), this));
    range->addWidget(to_);
    range->addWidget(new QLabel(QStringLiteral("まで"), this));
    range->addStretch();
    days_ = new QLabel(this);
    days_->setObjectName(QStringLiteral("healthReportDays"));
    // A refusal of the days is longer than the days: room for it on two lines.
    days_->setWordWrap(true);
    // The height is measured from a sample of two lines in the label's own font, so the layout
    // need not move when a refusal takes the place of the days.
    days_->setMinimumHeight(
        days_->fontMetrics()
            .boundingRect(QRect(0, 0, 1000, 1000), Qt::TextWordWrap, QStringLiteral("期\n間"))
            .height());
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("healthReportStatus"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    preview_ = button("healthReportPreview", QStringLiteral("プレビュー(&V)"), this);
    save_ = button("healthReportSave", QStringLiteral("PDFに保存(&S)…"), this);
    print_ = button("healthReportPrint", QStringLiteral("印刷(&P)…"), this);
    auto* close = button("healthReportClose", QStringLiteral("閉じる"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {preview_, save_, print_}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);

    grid->addWidget(periodLabel, 0, 0);
    grid->addWidget(period_, 0, 1, Qt::AlignLeft);
    grid->addLayout(range, 1, 1);
    grid->addWidget(days_, 2, 1);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->addWidget(status_, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(520);

    // A preset fills the date fields and locks them. Choosing days by hand only unlocks them, so
    // the last preset's days remain as the starting point.
    connect(period_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool chosen = index >= static_cast<int>(std::size(kPeriods));
        from_->setEnabled(chosen);
        to_->setEnabled(chosen);
        if (!chosen) {
            const auto [first, last] =
                health::periodOf(kPeriods[index], services_.clock->now().date());
            // Each setDate() that changes a day runs periodChanged() at once, the first time with
            // the new start and the old end. The call after this block settles the display on the
            // final pair, and also covers the case where neither day changed.
            from_->setDate(first);
            to_->setDate(last);
        }
        periodChanged();
    });
    connect(from_, &QDateEdit::dateChanged, this, &HealthReportDialog::periodChanged);
    connect(to_, &QDateEdit::dateChanged, this, &HealthReportDialog::periodChanged);
    connect(preview_, &QPushButton::clicked, this, &HealthReportDialog::preview);
    connect(save_, &QPushButton::clicked, this, &HealthReportDialog::savePdf);
    connect(print_, &QPushButton::clicked, this, &HealthReportDialog::print);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come after the connections: the change from index 0, which the box took when filled,
    // to 1 is what first fills the dates and sets the buttons and the days' text.
    period_->setCurrentIndex(1);  // last month: a whole month, the usual check-up's ask
    applyAccessibleNames(this);
}

// Defined here because the header only declares HealthReport and QPrinter, and the unique_ptr
// members need the complete types to delete them.
HealthReportDialog::~HealthReportDialog() = default;

std::pair<QDate, QDate> HealthReportDialog::period() const { return {from_->date(), to_->date()}; }

// An empty problem text means that the period can be reported; otherwise the text itself is shown
// in red and the three actions are disabled. Both ends count, hence the added 1: April 1 to April
// 30 are 29 days apart and make 30 days. The status is cleared because it spoke of a report made
// before the change.
void HealthReportDialog::periodChanged() {
    const auto [first, last] = period();
    const QString problem = health::periodProblem(first, last);
    for (QPushButton* b : {preview_, save_, print_}) b->setEnabled(problem.isEmpty());
    days_->setText(problem.isEmpty() ? QStringLiteral("%1（%2日間）")
                                           .arg(health::periodText(first, last),
                                                textforms::groupedText(first.daysTo(last) + 1))
                                     : problem);
    days_->setStyleSheet(problem.isEmpty() ? QString() : QStringLiteral("color: #b00000;"));
    status_->clear();
}

// Nothing is kept between calls, so records changed since the last report appear in the next one.
std::unique_ptr<HealthReport> HealthReportDialog::makeReport() const {
    const auto [first, last] = period();
    return std::make_unique<HealthReport>(
        services_.store->database(),
        healthReportContent(*services_.store, first, last, services_.clock->now().date()));
}

void HealthReportDialog::preview() {
    runGuarded(*services_.prompter, [this] {
        const BusyCursor busy;
        // Report and printer are members because open() returns at once and the window goes on
        // using both after this function has ended; locals would be gone by the first painting.
        previewed_ = makeReport();
        previewPrinter_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        previewPrinter_->setDocName(QStringLiteral("健康レポート"));
        HealthReport::setUpPage(*previewPrinter_);
        auto* window = new QPrintPreviewDialog(previewPrinter_.get(), this);
        window->setObjectName(QStringLiteral("healthReportPreviewWindow"));
        window->setWindowTitle(QStringLiteral("健康レポートのプレビュー"));
        // Each preview creates a new window whose parent is this dialog. Without this, closed
        // windows would pile up until the dialog itself is destroyed.
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The preview can ask for painting more than once, for example after a change of page
        // settings. Each time the same report is drawn again, without reading the store anew.
        connect(window, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* printer) { previewed_->render(*printer); });
        // Opens the window modal to this dialog, so the user cannot start another preview that
        // would replace the report and printer while this one uses them.
        window->open();
    });
}

// Asks for the file first and reads the records only once the target is accepted, so a cancelled
// or refused save costs no reading. The success message comes last and is not reached after a
// failure.
void HealthReportDialog::savePdf() {
    runGuarded(*services_.prompter, [this] {
        const auto [first, last] = period();
        // For April 2024 the suggested name is 健康レポート_20240401_20240430.pdf, in the folder used
        // last.
        const QString suggested =
            QDir(lastFolder_)
                .filePath(QStringLiteral("健康レポート_%1_%2.pdf")
                              .arg(first.toString(QStringLiteral("yyyyMMdd")),
                                   last.toString(QStringLiteral("yyyyMMdd"))));
        const std::optional<QString> path = services_.choosePdfFile(suggested);
        if (!path) return;
        // Remembered before the target is checked, so even after a refusal the next dialog opens
        // in the folder the user had gone to.
        lastFolder_ = QFileInfo(*path).absolutePath();
        // Must stay ahead of the saving: this check is what keeps the PDF from replacing one of
        // the program's files.
        if (const auto problem = csv::exportTargetProblem(*path, services_.programFiles))
            throw AppError(*problem);
        const BusyCursor busy;
        if (const auto failure = saveHealthReportPdf(*makeReport(), *path))
            throw AppError(*failure);
        status_->setText(QStringLiteral("保存しました: %1").arg(QDir::toNativeSeparators(*path)));
    });
}

// The printer can be a local here, unlike in preview(), because rendering is finished before the
// function returns.
void HealthReportDialog::print() {
    runGuarded(*services_.prompter, [this] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("健康レポート"));
        // The page is set up before the print dialog, so the dialog starts from the report's
        // layout and the user's choices there come after it.
        HealthReport::setUpPage(printer);
        if (!services_.setUpPrinter(printer)) return;
        const BusyCursor busy;
        // A result of 0 from render() is taken as a print that did not start, and the message of
        // success is then skipped.
        if (makeReport()->render(printer) == 0)
            throw AppError(QStringLiteral("印刷を始められませんでした"));
        status_->setText(QStringLiteral("印刷に送りました。"));
    });
}
