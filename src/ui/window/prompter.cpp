#include "ui/window/prompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <algorithm>

#include "core/apperror.h"

QString failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AppError& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("メモリが足りないため、操作を続けられませんでした");
    } catch (const std::exception& e) {
        return QStringLiteral("予期しないエラーのため、操作を続けられませんでした (%1)")
            .arg(QString::fromLocal8Bit(e.what()));
    }
}

void runGuarded(Prompter& prompter, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception&) {
        prompter.error(failureText(std::current_exception()));
    }
}

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() <= QChar(u'.')) return message;
    return message + u'.';
}

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

void keepPathsWhole(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) return;
    // A file's path has no good place to break (the one line breaking finds is after 「C:」):
    // the box is made as wide as its longest line that names one, as far as the box goes.
    int widest = 0;
    for (const QString& line : label->text().split(u'\n'))
        if (line.contains(u'\\') || line.contains(u'/'))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line) + 1);
    if (widest == 0) return;
    // No wider than Qt lets a box be on its screen, less its icon and margins.
    const QScreen* screen = box.screen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const int most = (screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000)) - 120;
    label->setMinimumWidth(std::min(widest, most));
}

void DialogPrompter::message(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kAppTitle, text, QMessageBox::Ok, parent_);
    keepPathsWhole(box);
    box.exec();
}

bool DialogPrompter::confirm(const QString& text) {
    QMessageBox box(QMessageBox::Question, kAppTitle, text, QMessageBox::Yes | QMessageBox::No,
                    parent_);
    box.setDefaultButton(QMessageBox::No);
    keepPathsWhole(box);
    return box.exec() == QMessageBox::Yes;
}

void DialogPrompter::error(const QString& text) {
    QMessageBox box(QMessageBox::Critical, kAppTitle, errorBoxText(text), QMessageBox::Ok, parent_);
    keepPathsWhole(box);
    box.exec();
}

std::optional<QString> chosenFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

void setUpExportDialog(QFileDialog& dialog, const QString& lastName) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the one of the type chosen.
    const QStringList types = {QStringLiteral("CSVファイル(*.csv)"),
                               QStringLiteral("テキストファイル(*.txt)")};
    dialog.setNameFilters(types);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, types](const QString& type) {
                         dialog.setDefaultSuffix(type == types.last() ? QStringLiteral("txt")
                                                                      : QStringLiteral("csv"));
                     });
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (QFileInfo(lastName).isAbsolute()) {
        // Where the last export went, its name offered: Windows' own dialog opens in the folder
        // it is given, not the one a selected path names.
        dialog.setDirectory(QFileInfo(lastName).absolutePath());
        dialog.selectFile(lastName);
    } else {
        // The first export of a run goes among the user's documents, never into the
        // hidden folder the records live in.
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        dialog.setDirectory(QFileInfo(documents).isDir() ? documents : QDir::homePath());
        dialog.selectFile(lastName);
    }
}
