#pragma once

#include <QObject>
#include <QString>

class QCalendarWidget;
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
