#include "app/prompter.h"

#include <QMessageBox>

#include "store/apperror.h"

void runGuarded(Prompter& prompter, const std::function<void()>& body) {
    try {
        body();
    } catch (const AppError& e) {
        prompter.error(e.message());
    } catch (const std::bad_alloc&) {
        prompter.error(QStringLiteral("メモリが足りないため、操作を続けられませんでした"));
    } catch (const std::exception& e) {
        prompter.error(QStringLiteral("予期しないエラーのため、操作を続けられませんでした (%1)")
                           .arg(QString::fromLocal8Bit(e.what())));
    }
}

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() <= QChar(u'.')) return message;
    return message + u'.';
}

void DialogPrompter::message(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kAppTitle, text, QMessageBox::Ok, parent_);
    box.exec();
}

bool DialogPrompter::confirm(const QString& text) {
    QMessageBox box(QMessageBox::Question, kAppTitle, text, QMessageBox::Yes | QMessageBox::No,
                    parent_);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void DialogPrompter::error(const QString& text) {
    QMessageBox box(QMessageBox::Critical, kAppTitle, errorBoxText(text), QMessageBox::Ok, parent_);
    box.exec();
}
