#include "app/prompter.h"

#include <QMessageBox>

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
