/*
 * Builds the controls of the data-entry page and the route area at fixed pixel places and hands
 * them back as structs of pointers. The widgets belong to their Qt parents, so the structs own
 * nothing and are good only while the page lives. buildDataPage runs one builder for each area,
 * and each fills its own pointers in the shared DataPage. An area that only shows values is passed
 * to makeDisplayOnly once its children exist, since that call reaches just the children present at
 * the time.
 */
#include "ui/dataentry/datapage.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTextCharFormat>

#include "ui/window/inputfilters.h"
#include "views/controls.h"
#include "views/fitting.h"

// The plain colour comes from the style's standard palette, because the box's own may already hold
// the editable one. setColor without a group sets the active, inactive and disabled colours alike,
// so disabling a box does not change its colour: callers set both.
void setBoxColour(QLineEdit* box, bool editable) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, editable
                                         ? kEditableColour
                                         : box->style()->standardPalette().color(QPalette::Base));
    box->setPalette(palette);
}

// Takes an area out of reach of mouse and tab key while leaving it enabled, so it is not greyed.
// The focus policy is not inherited, hence the walk over the children, nested ones included. Call
// it after the last child is added.
void makeDisplayOnly(QWidget* area) {
    area->setAttribute(Qt::WA_TransparentForMouseEvents);
    area->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : area->findChildren<QWidget*>()) {
        child->setFocusPolicy(Qt::NoFocus);
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (auto* box = qobject_cast<QLineEdit*>(child)) {
            box->setReadOnly(true);
            fitting::keepWholeText(box);
        }
    }
}

// Breaks the text just where the caller split it. The accessible name joins the lines without the
// breaks, so a screen reader gets one phrase: "A" and "B" show on two lines and are named "AB".
void setPhrasedText(QLabel* label, const QStringList& lines) {
    label->setWordWrap(false);
    label->setText(lines.join(u'\n'));
    label->setAccessibleName(lines.join(QString()));
}

namespace {

// Keeps a child as wide as its parent; the progress strip stretches with the window.
class FollowParentWidth : public QObject {
  public:
    // The child owns the filter, which therefore goes with it and needs no pointer kept by the
    // caller.
    FollowParentWidth(QWidget* child, QWidget* parent) : QObject(child), child_(child) {
        parent->installEventFilter(this);
    }
    // Only the width is copied, the child keeping its height. Returning false lets the parent
    // handle its own resize as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            child_->resize(static_cast<QWidget*>(watched)->width(), child_->height());
        return false;
    }

  private:
    QWidget* child_;
};

QFrame* panel(QWidget* parent, const QString& name, QRect place) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(place);
    return frame;
}

// Centres the text on a row 28 pixels high, the height of most boxes, so a label and a box given
// the same y line up. A label 20 high at y 10 is moved to 14; one higher than 28 starts above y.
// adjustSize has to come first, as the height is read after it.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int pixels = 16,
              bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setFont(pixelFont(pixels, bold));
    l->adjustSize();
    l->move(x, y + (28 - l->height()) / 2);
    return l;
}

QLineEdit* box(QWidget* parent, const QString& name, QRect place, int pixels = 16,
               bool bold = true) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setFont(pixelFont(pixels, bold));
    b->setGeometry(place);
    return b;
}

// Makes a number box whose inner editor gets a name of its own, boxName, by which it can be found
// and read apart from the spinner.
QSpinBox* spinner(QWidget* parent, const QString& name, const QString& boxName, int min, int max,
                  int value, QRect place) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    // The range comes before the value: in the default range of 0 to 99 a year such as 1970 would
    // be cut to 99.
    s->setRange(min, max);
    s->setValue(value);
    // Without wrapping the arrows stop at the ends: month 12 does not go on to 1.
    s->setWrapping(false);
    s->setGroupSeparatorShown(false);
    s->setFont(pixelFont(16, true));
    s->setGeometry(place);
    // The number changes only through the arrows and the up and down keys.
    QLineEdit* edit = s->findChild<QLineEdit*>();
    edit->setObjectName(boxName);
    edit->setReadOnly(true);
    return s;
}

// The strip reads as one sentence, its boxes filling the gaps between the labels. Unlike the other
// areas it is placed by a layout, because it grows with the page.
void buildProgressStrip(QWidget* page, DataPage& p) {
    p.Panel1 = panel(page, QStringLiteral("Panel1"), QRect(0, 0, page->width(), 57));
    // The filter acts on later resizes; the first width is the one given to panel above.
    new FollowParentWidth(p.Panel1, page);
    auto* row = new QHBoxLayout(p.Panel1);
    row->setContentsMargins(4, 8, 4, 8);
    row->setSpacing(2);
    auto addBox = [&](const QString& name, int width, int pixels = 16, bool bold = true) {
        // The layout decides the position and height, so the rectangle matters for its width
        // alone, which setFixedWidth then holds.
        QLineEdit* b = box(p.Panel1, name, QRect(0, 0, width, 36), pixels, bold);
        b->setFixedWidth(width);
        row->addWidget(b);
        return b;
    };
    auto addLabel = [&](const QString& text, int pixels = 16) {
        auto* l = new QLabel(text, p.Panel1);
        l->setFont(pixelFont(pixels, false));
        row->addWidget(l);
    };
    p.edtStartStn = addBox(QStringLiteral("edtStartStn"), 94, 27, false);
    addLabel(QStringLiteral("から"), 21);
    p.edtNowFootstepSum = addBox(QStringLiteral("edtNowFootstepSum"), 72);
    addLabel(QStringLiteral("（歩）"));
    p.edtNowKMSum = addBox(QStringLiteral("edtNowKMSum"), 82);
    addLabel(QStringLiteral("（km）"));
    p.edtGoalStn = addBox(QStringLiteral("edtGoalStn"), 94, 27, false);
    addLabel(QStringLiteral("まで"), 21);
    p.edtRestFootstep = addBox(QStringLiteral("edtRestFootstep"), 72);
    addLabel(QStringLiteral("（歩）"));
    p.edtRestKM = addBox(QStringLiteral("edtRestKM"), 82);
    addLabel(QStringLiteral("（km）"));
    addLabel(QStringLiteral("全行程の"));
    p.edtProgressRate = addBox(QStringLiteral("edtProgressRate"), 62);
    addLabel(QStringLiteral("%を歩きました。"));
    // The stretch takes the spare width, so the sentence stays together at the left when the
    // window grows.
    row->addStretch();
}

// A column of rows 42 pixels apart, from y 14 to the sixth at 224, which ends at 252 inside the
// panel's 276. The row helper moves y on by itself; a row placed by hand must do so too.
void buildSelectedDay(QWidget* page, DataPage& p) {
    QFrame* area = panel(page, QStringLiteral("PanelSelectedDay"), QRect(264, 57, 311, 276));
    const int labelX = 8, boxX = 132, boxW = 110, unitX = 248;
    int y = 14;
    auto row = [&](const QString& caption, const QString& name, const QString& unit) {
        label(area, caption, labelX, y);
        QLineEdit* b = box(area, name, QRect(boxX, y, boxW, 28));
        label(area, unit, unitX, y);
        y += 42;
        return b;
    };
    p.dbeRcha_count =
        row(QStringLiteral("挑戦回数"), QStringLiteral("dbeRcha_count"), QStringLiteral("回目"));
    label(area, QStringLiteral("登録日"), labelX, y);
    // Two boxes share this row, so it is laid out by hand: the date spans 92 to 202 and the
    // weekday 208 to 242, short of the unit at 248.
    p.edtInputdate = box(area, QStringLiteral("edtInputdate"), QRect(boxX - 40, y, 110, 28));
    p.edtInputYoubi = box(area, QStringLiteral("edtInputYoubi"), QRect(boxX + 76, y, 34, 28));
    label(area, QStringLiteral("曜日"), unitX, y);
    y += 42;
    p.edtAge = row(QStringLiteral("登録日の年令"), QStringLiteral("edtAge"), QStringLiteral("才"));
    p.dbeRFootstep =
        row(QStringLiteral("登録済み歩数"), QStringLiteral("dbeRFootstep"), QStringLiteral("歩"));
    p.dbeRWeight =
        row(QStringLiteral("登録済み体重"), QStringLiteral("dbeRWeight"), QStringLiteral("kg"));
    p.dbeBFP =
        row(QStringLiteral("登録済み体脂肪率"), QStringLiteral("dbeBFP"), QStringLiteral("%"));
    // The day key and year-month travel in hidden boxes.
    p.edtInputDateInt = box(area, QStringLiteral("edtInputDateInt"), QRect(0, 0, 10, 10));
    p.edtInputYM = box(area, QStringLiteral("edtInputYM"), QRect(0, 0, 10, 10));
    // Hidden, yet still written by selectDay with each selected day.
    p.edtInputDateInt->hide();
    p.edtInputYM->hide();
    makeDisplayOnly(area);
}

// The one area where a day's values are typed. It therefore cannot go through makeDisplayOnly, and
// its single display box, the rate, is closed off separately.
void buildDayInput(QWidget* page, DataPage& p) {
    QFrame* area = panel(page, QStringLiteral("Panel5"), QRect(3, 339, 572, 175));
    const int y1 = 10, y2 = 55, y3 = 112;
    label(area, QStringLiteral("歩数"), 8, y1);
    p.edtRFootstep = box(area, QStringLiteral("edtRFootstep"), QRect(46, y1, 80, 28));
    label(area, QStringLiteral("歩"), 129, y1);
    label(area, QStringLiteral("体重"), 152, y1);
    p.edtRWeight = box(area, QStringLiteral("edtRWeight"), QRect(188, y1, 64, 28));
    label(area, QStringLiteral("kg"), 255, y1);
    label(area, QStringLiteral("体脂肪率"), 280, y1);
    p.edtRBFP = box(area, QStringLiteral("edtRBFP"), QRect(346, y1, 56, 28));
    label(area, QStringLiteral("%"), 405, y1);
    label(area, QStringLiteral("目標の"), 424, y1);
    p.edtStepRate = box(area, QStringLiteral("edtStepRate"), QRect(474, y1, 76, 28));
    label(area, QStringLiteral("%"), 553, y1);
    label(area, QStringLiteral("メモ"), 8, y2);
    p.edtRDiary = box(area, QStringLiteral("edtRDiary"), QRect(40, y2, 526, 28));
    // The usual limit; selectDay raises it for a stored memo that is longer.
    p.edtRDiary->setMaxLength(kMemoMaxLength);
    p.btnWalkRecord = namedButton(area, QStringLiteral("btnWalkRecord"), QStringLiteral("登録(&R)"),
                                  QRect(8, y3, 186, 49));
    p.btnNextChallenge =
        namedButton(area, QStringLiteral("btnNextChallenge"),
                    QStringLiteral("次の挑戦を開始する(&N)"), QRect(202, y3, 185, 49));
    p.Button10 = namedButton(area, QStringLiteral("Button10"), QStringLiteral("プログラム終了(&E)"),
                             QRect(395, y3, 141, 49));

    // Steps are whole numbers, so the decimal point is accepted for weight and body fat only.
    makeNumericBox(p.edtRFootstep, kDigits);
    makeNumericBox(p.edtRWeight, kDigitsAndPoint);
    makeNumericBox(p.edtRBFP, kDigitsAndPoint);
    // The four boxes start in the editable colour; applyInputLock later changes it for weight and
    // body fat alone.
    for (QLineEdit* b : {p.edtRFootstep, p.edtRWeight, p.edtRBFP, p.edtRDiary})
        setBoxColour(b, true);
    // Disabled and outside the tab order, but still filled by the program through showStoredRate.
    p.edtStepRate->setEnabled(false);
    p.edtStepRate->setFocusPolicy(Qt::NoFocus);
    fitting::keepWholeText(p.edtStepRate);
    // Each call puts the second widget right after the first, so the calls follow the chain from
    // the steps to the exit button; a new input needs its link at its place in the chain.
    QWidget::setTabOrder(p.edtRFootstep, p.edtRWeight);
    QWidget::setTabOrder(p.edtRWeight, p.edtRBFP);
    QWidget::setTabOrder(p.edtRBFP, p.edtRDiary);
    QWidget::setTabOrder(p.edtRDiary, p.btnWalkRecord);
    QWidget::setTabOrder(p.btnWalkRecord, p.btnNextChallenge);
    QWidget::setTabOrder(p.btnNextChallenge, p.Button10);
}

// Shows the stored results of the day; the whole panel is display-only, so the call at the end
// must stay after the last box.
void buildDayResults(QWidget* page, DataPage& p) {
    QFrame* area = panel(page, QStringLiteral("Panel2"), QRect(0, 520, 575, 146));
    label(area, QStringLiteral("歩行距離"), 8, 12);
    p.dbeKm = box(area, QStringLiteral("dbeKm"), QRect(132, 12, 90, 28));
    label(area, QStringLiteral("km"), 226, 12);
    // Made without the label helper, which sizes a label to its text and centres it on one row:
    // this one has two lines and a fixed place. setGoalState shows or hides it.
    p.lblNextTry = new QLabel(area);
    p.lblNextTry->setObjectName(QStringLiteral("lblNextTry"));
    p.lblNextTry->setFont(pixelFont(17, true));
    p.lblNextTry->setStyleSheet(QStringLiteral("color: red;"));
    setPhrasedText(p.lblNextTry, {QStringLiteral("ゴールに着いたので"),
                                  QStringLiteral("次の挑戦を開始してください。")});
    p.lblNextTry->setGeometry(252, 4, 316, 46);
    label(area, QStringLiteral("BMI"), 8, 56);
    p.dbeBMI = box(area, QStringLiteral("dbeBMI"), QRect(132, 56, 90, 28));
    label(area, QStringLiteral("% （BMI=体重(kg)÷身長(m)**2）"), 226, 56);
    label(area, QStringLiteral("登録・修正日時"), 8, 100);
    p.dbeRDateTime = box(area, QStringLiteral("dbeRDateTime"), QRect(132, 100, 189, 28));
    makeDisplayOnly(area);
}

// Lays the panel out downwards with y as the cursor: name at 44, birthday 82, the four number rows
// from 120 to 234, the buttons at 278 and the check boxes at 330. A row added in between moves
// what follows, and the panel is 382 high.
void buildProfilePanel(QWidget* page, DataPage& p) {
    QFrame* area = panel(page, QStringLiteral("Panel3"), QRect(581, 57, 415, 382));
    label(area, QStringLiteral("基礎データの登録"), 8, 6, 19, true);
    p.profileNote = new QLabel(
        QStringLiteral("計算のもとになる身長・体重・歩幅・目標歩数を「修正」から登録してください"),
        area);
    p.profileNote->setObjectName(QStringLiteral("lblProfileNote"));
    p.profileNote->setFont(pixelFont(11, true));
    p.profileNote->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Fits exactly between the heading and the first row: 29 plus 15 is 44, where y starts.
    p.profileNote->setGeometry(8, 29, 399, 15);
    // Hidden until showProfileNote finds a profile without a save time.
    p.profileNote->hide();
    int y = 44;
    label(area, QStringLiteral("名前"), 8, y);
    p.dbeName = box(area, QStringLiteral("dbeName"), QRect(72, y, 305, 28));
    y += 38;
    label(area, QStringLiteral("誕生日"), 8, y);
    p.udnYear = spinner(area, QStringLiteral("udnYear"), QStringLiteral("edtYear"), 1900, 2050,
                        1970, QRect(72, y, 76, 28));
    label(area, QStringLiteral("年"), 151, y);
    p.udnMonth = spinner(area, QStringLiteral("udnMonth"), QStringLiteral("edtMonth"), 1, 12, 5,
                         QRect(172, y, 52, 28));
    label(area, QStringLiteral("月"), 227, y);
    // Each spinner knows its own range only: the day runs from 1 to 31 whatever the month.
    p.udnDay = spinner(area, QStringLiteral("udnDay"), QStringLiteral("edtDay"), 1, 31, 5,
                       QRect(248, y, 52, 28));
    label(area, QStringLiteral("日"), 303, y);
    // Looked up by the names given to spinner above. The two must match, or the pointer is null
    // and setProfileEditMode and saveProfile, which use it unchecked, would fail.
    p.edtYear = p.udnYear->findChild<QLineEdit*>(QStringLiteral("edtYear"));
    p.edtMonth = p.udnMonth->findChild<QLineEdit*>(QStringLiteral("edtMonth"));
    p.edtDay = p.udnDay->findChild<QLineEdit*>(QStringLiteral("edtDay"));
    y += 38;
    // boxX varies because the last caption is longer: its box starts at 124 instead of 72. The
    // unit stands 74 further on, just past the 70-pixel box.
    auto row = [&](const QString& caption, const QString& name, const QString& unit, int boxX) {
        label(area, caption, 8, y);
        QLineEdit* b = box(area, name, QRect(boxX, y, 70, 28));
        label(area, unit, boxX + 74, y);
        y += 38;
        return b;
    };
    p.dbeHeigh = row(QStringLiteral("身長"), QStringLiteral("dbeHeigh"),
                     QStringLiteral("cm（半角数字、小数点１位まで）"), 72);
    // Keys reach this box directly, without an input method composing full-width characters.
    p.dbeHeigh->setAttribute(Qt::WA_InputMethodEnabled, false);
    p.dbeWeight = row(QStringLiteral("体重"), QStringLiteral("dbeWeight"),
                      QStringLiteral("kg（半角数字、小数点２位まで）"), 72);
    p.dbePace = row(QStringLiteral("歩幅"), QStringLiteral("dbePace"),
                    QStringLiteral("cm（半角数字、小数点なし）"), 72);
    p.dbeTargetFootstep = row(QStringLiteral("１日の目標歩数"), QStringLiteral("dbeTargetFootstep"),
                              QStringLiteral("歩（半角数字、小数点なし）"), 124);
    y += 6;
    p.btnPinfoUpdate = namedButton(area, QStringLiteral("btnPinfoUpdate"), QStringLiteral("修正"),
                                   QRect(8, y, 105, 40));
    p.btnPinfoRegi = namedButton(area, QStringLiteral("btnPinfoRegi"), QStringLiteral("登録"),
                                 QRect(124, y, 105, 40));
    // Beside the profile's buttons, where the page's other changes are made too; enabled while
    // there is something to undo or redo.
    p.btnUndo = namedButton(area, QStringLiteral("btnUndo"), QStringLiteral("元に戻す"),
                            QRect(240, y, 80, 40));
    p.btnRedo = namedButton(area, QStringLiteral("btnRedo"), QStringLiteral("やり直す"),
                            QRect(326, y, 80, 40));
    // Both start disabled, as nothing has been done yet that could be undone or redone.
    for (QPushButton* button : {p.btnUndo, p.btnRedo}) button->setEnabled(false);
    y += 52;
    p.ckbUseWeight = new QCheckBox(QStringLiteral("体重を記録"), area);
    p.ckbUseWeight->setObjectName(QStringLiteral("ckbUseWeight"));
    p.ckbUseWeight->move(8, y);
    p.ckbUseBFP = new QCheckBox(QStringLiteral("体脂肪率を記録"), area);
    p.ckbUseBFP->setObjectName(QStringLiteral("ckbUseBFP"));
    p.ckbUseBFP->move(150, y);

    // Each birthday box and its spinner are one control: the tab key stops at the box, whose
    // number the up and down keys change.
    QWidget* order[] = {p.dbeName,      p.udnYear,        p.udnMonth, p.udnDay,
                        p.dbeHeigh,     p.dbeWeight,      p.dbePace,  p.dbeTargetFootstep,
                        p.btnPinfoRegi, p.btnPinfoUpdate, p.btnUndo,  p.btnRedo,
                        p.ckbUseBFP,    p.ckbUseWeight};
    // Links each control to its neighbour, 13 calls for the 14 entries; stopping at i + 1 keeps
    // order[i + 1] inside the array. The order is its own and not that of the screen: 登録 comes
    // before 修正, and body fat before weight.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

// Totals taken from the profile and the route, in rows 42 apart from y 12; display-only once the
// last row is in.
void buildProfileTotals(QWidget* page, DataPage& p) {
    QFrame* area = panel(page, QStringLiteral("Panel6"), QRect(581, 445, 415, 228));
    int y = 12;
    auto row = [&](const QString& caption, const QString& name, const QString& unit,
                   int width = 120) {
        label(area, caption, 8, y);
        QLineEdit* b = box(area, name, QRect(136, y, width, 28));
        // The unit is placed from the box's width, at 260 for the usual 120. The date-time row
        // passes a wider box and no unit.
        if (!unit.isEmpty()) label(area, unit, 136 + width + 4, y);
        y += 42;
        return b;
    };
    p.dbetargetKM =
        row(QStringLiteral("１日の目標距離"), QStringLiteral("dbetargetKM"), QStringLiteral("km"));
    p.dbeChafootstep =
        row(QStringLiteral("全行程の歩数"), QStringLiteral("dbeChafootstep"), QStringLiteral("歩"));
    p.edtChallengeKM =
        row(QStringLiteral("全行程の距離"), QStringLiteral("edtChallengeKM"), QStringLiteral("km"));
    // Replaces the 16-pixel font that box set, giving this figure a slightly smaller one.
    p.edtChallengeKM->setFont(pixelFont(15, true));
    p.dbeChacount =
        row(QStringLiteral("挑戦回数"), QStringLiteral("dbeChacount"), QStringLiteral("回目"));
    p.dbeDatetime =
        row(QStringLiteral("登録・修正日時"), QStringLiteral("dbeDatetime"), QString(), 189);
    makeDisplayOnly(area);
}

}  // namespace

// The areas are children of page, and later ones lie above earlier ones where they overlap: the
// title panel ends at y 96 and the calendar panel, built after it, starts at 92 and covers its
// last four pixels.
DataPage buildDataPage(QWidget* page) {
    DataPage p;
    buildProgressStrip(page, p);
    // Done here, after the builder has returned, so that the boxes and labels of the strip are
    // reached.
    makeDisplayOnly(p.Panel1);

    QFrame* title = panel(page, QStringLiteral("Panel9"), QRect(1, 63, 257, 33));
    label(title, QStringLiteral("歩行データの登録"), 8, 2, 19, true);

    QFrame* calendarPanel = panel(page, QStringLiteral("Panel4"), QRect(0, 92, 258, 241));
    // Selecting by object name keeps the white background to this frame; a bare QFrame rule would
    // also reach the frames inside the calendar.
    calendarPanel->setStyleSheet(QStringLiteral("QFrame#Panel4 { background: white; }"));
    p.MonthCalendar1 = new QCalendarWidget(calendarPanel);
    p.MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    p.MonthCalendar1->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));  // before any date
    p.MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    p.MonthCalendar1->setFont(pixelFont(16, false));
    // Fills its panel exactly; the two sizes have to change together.
    p.MonthCalendar1->setGeometry(0, 0, 258, 241);
    makeNavigationOnly(p.MonthCalendar1);

    buildSelectedDay(page, p);
    buildDayInput(page, p);
    buildDayResults(page, p);
    buildProfilePanel(page, p);
    buildProfileTotals(page, p);
    return p;
}

// The upper line reads as a sentence: next station, distance left, unit. Its labels get y 16 so
// that their middle, 16 + 14 = 30, meets that of the 41-pixel boxes at y 9. Panel7 is also handed
// to the forecast view, which DataEntryController::buildForecast builds later, so it has to exist
// before that call.
RouteArea buildRouteArea(QWidget* page) {
    RouteArea r;
    r.Panel7 = panel(page, QStringLiteral("Panel7"), QRect(0, 0, 769, 673));
    r.edtNextStn = box(r.Panel7, QStringLiteral("edtNextStn"), QRect(16, 9, 265, 41), 27, false);
    label(r.Panel7, QStringLiteral("まで、あと"), 284, 16, 20);
    r.edtNextStnKM =
        box(r.Panel7, QStringLiteral("edtNextStnKM"), QRect(388, 9, 114, 41), 27, false);
    label(r.Panel7, QStringLiteral("kmです。"), 507, 16, 27);
    r.dbeNextStnCompanyName =
        box(r.Panel7, QStringLiteral("dbeNextStnCompanyName"), QRect(16, 52, 265, 27), 16, false);
    r.dbeexttnineame =
        box(r.Panel7, QStringLiteral("dbeexttnineame"), QRect(292, 52, 210, 27), 16, false);
    return r;
}
