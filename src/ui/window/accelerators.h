#pragma once

#include <QObject>

class QTabWidget;

// The underlined letter of a button caption, typed without Alt while the focus is on a control
// that takes no typed text (a button, a check box or a grid), presses the enabled button of
// that caption on the page on view. Alt with the letter is Qt's own mnemonic.
class LetterAccelerators : public QObject {
    Q_OBJECT
  public:
    explicit LetterAccelerators(QTabWidget* pages);
    // Watches every button, check box and grid on the pages.
    void watchControls();
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTabWidget* pages_;
};
