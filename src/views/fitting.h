#pragma once

#include <QFont>
#include <QHeaderView>
#include <QString>
#include <QStyledItemDelegate>

class QLineEdit;

// The window's font: Tahoma where it is installed, otherwise a Japanese UI font, so no text
// shows as boxes; 16 pixels, the size the layout was drawn for.
QFont windowFont();
// The window's fonts at a size in points, for printing; a character the first lack (𠮷) is
// printed in one that has it.
QFont printFont(double points, bool bold = false);

// A font of the application's family at a size in pixels, as the window's layout gives sizes.
QFont pixelFont(int pixels, bool bold = false);

// Values are shown whole. The sizes of boxes and columns suit the original font; a wider
// fallback font draws a text that would not fit a few pixels smaller instead of cutting it.
namespace fitting {

inline constexpr int kSmallestPixels = 9;

// The font, made smaller one pixel at a time down to kSmallestPixels, in which the text fits.
QFont fittedFont(QFont font, const QString& text, int width);

// The width a line edit gives its text.
int textRoom(const QLineEdit* box);

// Keeps a read-only box showing its whole text, start first: smaller when it would not fit, and
// with the whole value as its tooltip when even the smallest size does not fit.
void keepWholeText(QLineEdit* box);

}  // namespace fitting

// Draws each column title in the largest font, up to the header's own, in which it fits its
// column: the widths suit the original font and style, and a style with wider margins (Windows'
// own) would otherwise cut a title such as 「平均BMI（%）」.
class WholeTitleHeader : public QHeaderView {
    Q_OBJECT
  public:
    explicit WholeTitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    // The width a title has in its column, and the font it is drawn in there.
    int titleRoom(int logicalIndex) const;
    QFont titleFont(int logicalIndex) const;

  protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// Draws each grid cell in the largest font, up to the grid's own, in which its text fits.
class WholeTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The font the cell is drawn in at the given width.
    QFont cellFont(const QModelIndex& index, int width) const;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
