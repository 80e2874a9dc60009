#include "views/fitting.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

QFont windowFont() {
    QFont font;
#ifdef _WIN32
    // Windows' own Japanese interface fonts first: Tahoma has no kana or kanji, and the font
    // Windows would take in their place is not the one Japanese Windows shows its own windows in.
    font.setFamilies({QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
                      QStringLiteral("Meiryo"), QStringLiteral("MS UI Gothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
#else
    // Noto CJK after the IPA fonts: it has every character of Japanese names (𠮷), they do
    // not; an emoji font of outlines last, for memos, which prints as it shows.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Meiryo UI"),
                      QStringLiteral("Yu Gothic UI"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("Symbola")});
#endif
    font.setPixelSize(16);
    return font;
}

QFont printFont(double points, bool bold) {
    // Noto CJK only where the first fonts lack a character: a PDF's text in it is copied out
    // with radicals for some common kanji (氏 as ⽒).
    QFont font = windowFont();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont pixelFont(int pixels, bool bold) {
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

namespace fitting {

QFont fittedFont(QFont font, const QString& text, int width) {
    // A font sized in points reports -1 pixels, so a size is taken from its height: 20 gives 15.
    if (font.pixelSize() <= 0) font.setPixelSize(QFontMetrics(font).height() * 3 / 4);
    // The search can stop at the smallest size with the text still too wide, so a caller that
    // cares measures again.
    while (font.pixelSize() > kSmallestPixels && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// A box 100 wide with a frame of 1 and no margins leaves 100 - 2 - 4 - 1 = 93.
int textRoom(const QLineEdit* box) {
    const int frame =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) : 0;
    const QMargins margins = box->textMargins();
    // Qt keeps two pixels of the box's own either side of the text; one more for rounding.
    return box->width() - 2 * frame - margins.left() - margins.right() - 2 * 2 - 1;
}

namespace {
class WholeText : public QObject {
  public:
    // The font at construction is kept as the start of each search, so a shorter text grows back.
    explicit WholeText(QLineEdit* box) : QObject(box), box_(box), base_(box->font()) {
        connect(box, &QLineEdit::textChanged, this, &WholeText::fit);
        // Setting the same text again moves the cursor to the end without a change of text.
        connect(box, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
            // Moving to 0 emits this signal again; the test ends the recursion.
            if (now != 0) box_->setCursorPosition(0);
        });
        box->installEventFilter(this);
        fit();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) fit();
        return QObject::eventFilter(watched, event);
    }

  private:
    void fit() {
        const QString text = box_->text();
        const QFont font = fittedFont(base_, text, textRoom(box_));
        if (font != box_->font()) box_->setFont(font);
        box_->setToolTip(QFontMetrics(font).horizontalAdvance(text) > textRoom(box_) ? text
                                                                                     : QString());
        box_->setCursorPosition(0);  // the start of the value, never its end
    }

    QLineEdit* box_;
    QFont base_;
};
}  // namespace

void keepWholeText(QLineEdit* box) {
    // A second helper would take the already shrunk font as its base.
    if (box->property("keepsWholeText").toBool()) return;
    box->setProperty("keepsWholeText", true);
    new WholeText(box);  // owned by the box
}

}  // namespace fitting

QFont WholeTextDelegate::cellFont(const QModelIndex& index, int width) const {
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 24);
    initStyleOption(&option, index);
    return option.font;
}

void WholeTextDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->rect.width() <= 0 || option->text.isEmpty()) return;
    const QWidget* view = qobject_cast<const QAbstractItemView*>(parent());
    const QStyle* style = view ? view->style() : option->widget ? option->widget->style() : nullptr;
    // The text margin on each side: with 3, a cell 80 wide leaves 80 - 6 - 1 = 73.
    const int margin =
        style ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1 : 3;
    option->font =
        fitting::fittedFont(option->font, option->text, option->rect.width() - 2 * margin - 1);
    // The metrics must match the new font, since they were filled for the old one.
    option->fontMetrics = QFontMetrics(option->font);
}

int WholeTitleHeader::titleRoom(int logicalIndex) const {
    // The style's margin either side of the text, and the section's own line either side.
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    return sectionSize(logicalIndex) - 2 * margin - 2;
}

QFont WholeTitleHeader::titleFont(int logicalIndex) const {
    const QString title =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    return fitting::fittedFont(font(), title, titleRoom(logicalIndex));
}

void WholeTitleHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->fontMetrics = QFontMetrics(titleFont(logicalIndex));  // nothing elided that fits
}

void WholeTitleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    painter->setFont(titleFont(logicalIndex));
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
}
