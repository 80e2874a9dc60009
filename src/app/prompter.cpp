/*
 * Turns failures into Japanese text and shows notices, questions and errors in modal boxes.
 * runGuarded runs a body and passes what it throws through failureText to the prompter's error.
 * Each box blocks its caller until the user closes it.
 */
#include "app/prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "store/apperror.h"

QString failureText(const std::exception_ptr& failure) {
    try {
        // Rethrown so the catch clauses can sort it by type; std::exception comes last, or it
        // would take bad_alloc too.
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
        // current_exception keeps the thrown type, which the base reference above hides from
        // failureText.
        prompter.error(failureText(std::current_exception()));
    }
}

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() <= QChar(u'.')) return message;
    return message + u'.';
}

// Qt stacks override cursors, so nested objects each undo only their own.
BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

void DialogPrompter::message(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kAppTitle, text, QMessageBox::Ok, parent_);
    box.exec();
}

bool DialogPrompter::confirm(const QString& text) {
    QMessageBox box(QMessageBox::Question, kAppTitle, text, QMessageBox::Yes | QMessageBox::No,
                    parent_);
    // Enter alone answers No.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void DialogPrompter::error(const QString& text) {
    QMessageBox box(QMessageBox::Critical, kAppTitle, errorBoxText(text), QMessageBox::Ok, parent_);
    box.exec();
}

std::optional<QString> chosenFile(QFileDialog& dialog) {
    // Cancelling gives nullopt; of several chosen files only the first is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}
