/*
 * Turns a plain letter key into a click: watchControls puts one filter on the buttons and item
 * views outside calendars, and that filter looks the letter up in the button captions of the
 * current page.
 */
#include "ui/window/accelerators.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>

LetterAccelerators::LetterAccelerators(QTabWidget* pages) : QObject(pages), pages_(pages) {}

namespace {
// The calendar is built of a grid and buttons, but it is neither for the user.
bool insideCalendar(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<const QCalendarWidget*>(p)) return true;
    return false;
}
}  // namespace

void LetterAccelerators::watchControls() {
    for (QWidget* w : pages_->findChildren<QWidget*>()) {
        if (insideCalendar(w)) continue;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w)) {
            w->removeEventFilter(this);
            w->installEventFilter(this);
        }
    }
}

bool LetterAccelerators::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shift and the keypad flag are let through, so a and A act alike; with Ctrl, Alt or Meta held
    // the key goes on to the control.
    if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return false;
    if (key->key() < Qt::Key_A || key->key() > Qt::Key_Z) return false;
    const QString mnemonic = u'&' + QChar(u'A' + (key->key() - Qt::Key_A));
    for (QPushButton* button : pages_->currentWidget()->findChildren<QPushButton*>()) {
        if (button->isEnabled() && button->isVisible() &&
            button->text().toUpper().contains(mnemonic)) {
            // The first match in findChildren order wins: C finds "&C" in CSV出力(&C). Returning
            // true keeps the letter from the focused control.
            button->click();
            return true;
        }
    }
    return false;
}
