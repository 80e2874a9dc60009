/*
 * Limits what the keyboard can do to a widget through event filters, which swallow an event by
 * returning true and let it through by returning false. One filter keeps a line edit to a given
 * set of characters, the other leaves a month calendar only its navigation keys. Input method
 * events are swallowed too, because composed text does not arrive as key presses.
 */
#include "app/inputfilters.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

KeyCharFilter::KeyCharFilter(QString allowed, QObject* parent)
    : QObject(parent), allowed_(std::move(allowed)) {}

bool KeyCharFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::InputMethod) return true;  // no composed input
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Backspace and Tab carry a control character as their text, which the check below would
    // reject, so they pass before it.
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
    // One character outside the set discards the whole key press.
    for (const QChar c : text)
        if (!allowed_.contains(c)) return true;
    return false;
}

void makeNumericBox(QLineEdit* box, const QString& allowed) {
    box->installEventFilter(new KeyCharFilter(allowed, box));  // owned by the box
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
}

namespace {
class NavigationKeys : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::InputMethod) return true;
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tested before the key itself, so Ctrl+Left is discarded although Left passes. Shift is
        // not in the mask, which keeps Shift+Tab working.
        if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
            return true;
        switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                return false;
            default:
                return true;
        }
    }
};
}  // namespace

void makeNavigationOnly(QCalendarWidget* calendar) {
    calendar->setDateEditEnabled(false);          // Qt's typed-date editor: "8000" would be a year
    auto* filter = new NavigationKeys(calendar);  // owned by the calendar
    calendar->installEventFilter(filter);
    // The child widgets take key presses themselves, so a filter on the calendar alone would not
    // stop what they handle.
    for (QWidget* part : calendar->findChildren<QWidget*>()) {  // the day grid and the month bar
        part->installEventFilter(filter);
        part->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
}
