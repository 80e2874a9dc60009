#include "ui/window/inputfilters.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QValidator>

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

namespace {
class NavigationKeys : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::InputMethod) return true;
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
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
    for (QWidget* part : calendar->findChildren<QWidget*>()) {  // the day grid and the month bar
        part->installEventFilter(filter);
        part->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
}

std::optional<QDate> typedDate(QStringView text) {
    static const QRegularExpression parts(
        QStringLiteral(R"(^\s*(\d{4})(?:([/-])(\d{1,2})\2(\d{1,2})|(\d{2})(\d{2}))\s*$)"));
    const QRegularExpressionMatch m = parts.match(text.toString());
    if (!m.hasMatch()) return std::nullopt;
    const bool marked = !m.captured(2).isEmpty();
    const QDate day(m.captured(1).toInt(), m.captured(marked ? 3 : 5).toInt(),
                    m.captured(marked ? 4 : 6).toInt());
    return day.isValid() ? std::optional(day) : std::nullopt;
}

namespace {
class WholeDateTyping : public QObject {
  public:
    explicit WholeDateTyping(QDateEdit* edit) : QObject(edit), edit_(edit) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && typing_) finish(true);
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        QLineEdit* line = edit_->findChild<QLineEdit*>();
        if (!line) return false;
        const QString text = key->text();
        const bool dateChar =
            text.size() == 1 && (text[0].isDigit() || text[0] == u'/' || text[0] == u'-');
        if (!typing_) {
            // Only over the whole text: typing within a part stays Qt's own.
            const bool wholeSelected =
                !line->text().isEmpty() && line->selectedText() == line->text();
            if (!dateChar || !wholeSelected || !text[0].isDigit()) return false;
            typing_ = true;
            typed_.clear();
            // The box's validator would turn a day in the making into one of its range.
            validator_ = line->validator();
            line->setValidator(nullptr);
        }
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                finish(true);
                return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            case Qt::Key_Escape:
                finish(false);
                return true;
            case Qt::Key_Backspace:
                typed_.chop(1);
                break;
            default:
                if (!dateChar) return true;  // nothing else goes into a typed date
                if (typed_.size() < 10) typed_ += text;
        }
        // Shown as typed, unread: the box would otherwise take each part as it comes.
        const QSignalBlocker unread(line);
        line->setText(typed_);
        return true;
    }

  private:
    void finish(bool take) {
        typing_ = false;
        if (QLineEdit* line = edit_->findChild<QLineEdit*>()) line->setValidator(validator_);
        const std::optional<QDate> day = take ? typedDate(typed_) : std::nullopt;
        if (day && *day >= edit_->minimumDate() && *day <= edit_->maximumDate() &&
            *day != edit_->date()) {
            edit_->setDate(*day);
        } else if (QLineEdit* line = edit_->findChild<QLineEdit*>()) {
            const QSignalBlocker unread(line);  // the date as it was, and its text
            line->setText(edit_->date().toString(edit_->displayFormat()));
        }
    }

    QDateEdit* edit_;
    bool typing_ = false;
    QString typed_;
    QPointer<const QValidator> validator_;  // the box's own, set aside while a date is typed
};
}  // namespace

void makeWholeDateTyping(QDateEdit* edit) {
    // The box takes the keys and hands them to its line itself, past any filter on the line.
    edit->installEventFilter(new WholeDateTyping(edit));  // owned by the box
}
