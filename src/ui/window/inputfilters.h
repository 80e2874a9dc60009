#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <optional>

class QCalendarWidget;
class QDateEdit;
class QLineEdit;

// Discards every typed character outside the allowed set; backspace, and keys that type no
// character (cursor keys, Delete, Tab), pass. Pasted text is not filtered.
class KeyCharFilter : public QObject {
    Q_OBJECT
  public:
    KeyCharFilter(QString allowed, QObject* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString allowed_;
};

inline const QString kDigits = QStringLiteral("01234567890");
inline const QString kDigitsAndPoint = QStringLiteral("01234567890.");

// Installs the filter and switches the input method off, as numeric boxes need.
void makeNumericBox(QLineEdit* box, const QString& allowed);

// The month calendar moves with the arrow keys and selects with Enter; every other key (typed
// digits, Page Up, Home, a blank) is discarded, so no key can change the day behind the user's
// back.
void makeNavigationOnly(QCalendarWidget* calendar);

// A whole date as typed: 2027/01/31, 2027/1/31, 2027-01-31 or 20270131. Nothing for any other
// text or a day the calendar has not.
std::optional<QDate> typedDate(QStringView text);

// Lets a whole date be typed over the date box's selected text (Ctrl+A, then 2027/01/31): Qt's
// own editing reads each part against the box's range as it is typed, so a new year is lost.
// The typed text shows as it is typed and becomes the date on Enter, Tab or leaving the box;
// Escape, or a text that is no date in the box's range, puts the date back as it was.
void makeWholeDateTyping(QDateEdit* edit);
