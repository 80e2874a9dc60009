#include "views/reportwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <filesystem>

#include "core/apperror.h"
#include "platform/filepaths.h"

ReportPreviewWindow::ReportPreviewWindow(ReportDefinition definition, const QueryResult& rows,
                                         ErrorBox errorBox, QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      definition_(std::move(definition)),
      rows_(rows),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      errorBox_(std::move(errorBox)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Report Preview"));
    setObjectName(QStringLiteral("ReportPreview"));
    printer_->setDocName(QStringLiteral("Rave Report"));
    applyPaper(definition_, *printer_);

    status_ = std::make_unique<QLabel>();
    status_->setWindowTitle(QStringLiteral("Report Status"));
    status_->setObjectName(QStringLiteral("ReportStatus"));
    status_->setMinimumWidth(260);
    status_->setMargin(16);

    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    setCentralWidget(preview_);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &ReportPreviewWindow::render);

    QToolBar* tools = addToolBar(QStringLiteral("Report"));
    tools->setMovable(false);
    tools->addAction(QStringLiteral("Print..."), this, &ReportPreviewWindow::print);
    tools->addSeparator();
    tools->addAction(QStringLiteral("Zoom In"), preview_, [this] { preview_->zoomIn(); });
    tools->addAction(QStringLiteral("Zoom Out"), preview_, [this] { preview_->zoomOut(); });
    tools->addAction(QStringLiteral("100 %"), preview_, [this] { preview_->setZoomFactor(1.0); });
    tools->addAction(QStringLiteral("Page Width"), preview_, [this] { preview_->fitToWidth(); });
    tools->addSeparator();
    tools->addAction(QStringLiteral("First Page"), preview_,
                     [this] { preview_->setCurrentPage(1); });
    tools->addAction(QStringLiteral("Previous Page"), preview_,
                     [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
    tools->addAction(QStringLiteral("Next Page"), preview_,
                     [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
    tools->addAction(QStringLiteral("Last Page"), preview_,
                     [this] { preview_->setCurrentPage(preview_->pageCount()); });
    tools->addSeparator();
    tools->addAction(QStringLiteral("Close"), this, &QWidget::close);

    preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview_->setZoomFactor(1.0);
    preview_->updatePreview();
}

ReportPreviewWindow::~ReportPreviewWindow() = default;

void ReportPreviewWindow::render(QPrinter* printer) {
    const QString pattern =
        printing_ ? QStringLiteral("Printing page %p") : QStringLiteral("Generating page %p");
    status_->show();
    renderError_.reset();
    try {
        pages_ = renderWalkReport(definition_, rows_, *printer, [&](int page) {
            status_->setText(QString(pattern).replace(QStringLiteral("%p"), QString::number(page)));
            status_->repaint();
        });
    } catch (const AppError& e) {
        renderError_ = e.message();
    } catch (const std::exception& e) {
        renderError_ =
            QStringLiteral("The report cannot be drawn: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    status_->hide();
}

void ReportPreviewWindow::print() {
    QPrintDialog dialog(printer_.get(), this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (dialog.exec() != QDialog::Accepted) return;
    printNow();
}

void ReportPreviewWindow::printNow() {
    printing_ = true;
    preview_->print();
    printing_ = false;
    if (renderError_ && errorBox_) errorBox_(*renderError_);
}

ReportPreviewWindow* WalkReport::open(QWidget* owner, const QString& programFolder,
                                      const QueryResult& history,
                                      ReportPreviewWindow::ErrorBox errorBox) {
    if (!definition_) {
        const QString path = QDir(programFolder).absoluteFilePath(QString::fromLatin1(kFileName));
        const QString shown = QDir::toNativeSeparators(path);
        // Only a regular file of sane size is read: a pipe would hang the window, a device
        // such as /dev/zero would never end.
        const auto status = fileStatus(path);
        if (!std::filesystem::exists(status))
            throw AppError(QStringLiteral("The following reporting project does not exist:\n\"%1\"")
                               .arg(shown));
        if (!std::filesystem::is_regular_file(status))
            throw AppError(
                QStringLiteral("The following reporting project is not a regular file:\n\"%1\"")
                    .arg(shown));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw AppError(QStringLiteral("The following reporting project cannot be read:\n\"%1\"")
                               .arg(shown));
        const QByteArray text = file.read(kMaxDefinitionBytes + 1);
        if (text.size() > kMaxDefinitionBytes)
            throw AppError(
                QStringLiteral("The following reporting project is larger than 1 MB:\n\"%1\"")
                    .arg(shown));
        definition_ = parseReportDefinition(QString::fromUtf8(text));
    }
    auto* window = new ReportPreviewWindow(*definition_, history, std::move(errorBox),
                                           owner);  // deletes itself on close
    if (const std::optional<QString> failure = window->renderError()) {
        delete window;
        throw AppError(*failure);
    }
    window->showMaximized();
    return window;
}
