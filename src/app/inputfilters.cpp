#include "app/inputfilters.h"

#include <QKeyEvent>
#include <QLineEdit>

KeyCharFilter::KeyCharFilter(QString allowed, QObject* parent)
    : QObject(parent), allowed_(std::move(allowed)) {}

bool KeyCharFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::InputMethod) return true;  // no composed input
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        default:
            break;
    }
    const QString text = key->text();
    if (text.isEmpty()) return false;  // cursor keys and the like type nothing
    for (const QChar c : text)
        if (!allowed_.contains(c)) return true;
    return false;
}

void makeNumericBox(QLineEdit* box, const QString& allowed) {
    box->installEventFilter(new KeyCharFilter(allowed, box));  // owned by the box
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
}
