#include "views/guidepage.h"

#include <QLabel>
#include <QMouseEvent>

namespace {
struct GuideLine {
    int top;
    int left;
    enum Style { Plain, Bold, Red } style;
    const char* text;
};

constexpr GuideLine kGuide[] = {
    {32, 16, GuideLine::Bold, "１．基礎データの登録"},
    {64, 32, GuideLine::Plain,
     "・［修正］ボタンを押すと入力部分が黄色に表示されますので、入力して［登録］ボタンを押してくだ"
     "さい。"},
    {89, 64, GuideLine::Plain, "名前：任意項目ですので入力しなくても構いません。"},
    {114, 64, GuideLine::Plain, "誕生日：登録日の年令を計算するのに必要な項目です。"},
    {139, 64, GuideLine::Plain, "身長、体重：BMIを計算するのに必要な項目です。"},
    {164, 64, GuideLine::Plain, "歩幅：歩行距離を計算するのに必要な項目です。"},
    {189, 96, GuideLine::Red,
     "BMIの標準値は22です。18.5未満（やせ）、18."
     "5～25未満（標準）、25～30未満（肥満）、30以上（高度肥満）"},
    {214, 64, GuideLine::Plain, "１日の目標歩数：達成率を計算するのに必要な項目です。"},
    {239, 64, GuideLine::Plain,
     "□体重を記録：体重を記録する場合は、□をクリックしてチェックをつけます。"},
    {265, 64, GuideLine::Plain,
     "体脂肪率を記録：体脂肪率を記録する場合は、□をクリックしてチェックを付けます。"},
    {290, 96, GuideLine::Red, "体脂肪率は、市販の体重計で測定することができます。"},
    {322, 16, GuideLine::Bold, "２．歩行データの登録"},
    {347, 32, GuideLine::Plain,
     "・歩数、体重、体脂肪率、メモを入力して、［登録（Ｒ）］ボタンを押してください。"},
    {372, 32, GuideLine::Plain,
     "・ゴールに到着したら、［次の挑戦を開始する（Ｎ）］ボタンが押せるようになりますので、押して次"
     "の挑戦を開始してください。"},
    {397, 64, GuideLine::Red,
     "次の挑戦を開始すると現在の挑戦回で登録している歩行データの修正ができなくなります。"},
    {432, 16, GuideLine::Bold, "３．歩数Naviグラフの拡大とスクロール"},
    {457, 32, GuideLine::Plain,
     "・拡大：マウスの左ボタンで、拡大の開始位置から終了位置まで、上から下にドラッグします。戻すの"
     "は、下から上にドラッグします。"},
    {482, 32, GuideLine::Plain, "・スクロール：マウスの右ボタンを押したまま、上下に動かします。"},
    {514, 16, GuideLine::Bold, "４．歩数グラフ・達成率グラフ・BMIグラフの拡大とスクロール"},
    {539, 32, GuideLine::Plain,
     "・拡大：マウスの左ボタンで、拡大の開始位置から終了位置まで、左から右にドラッグします。戻すの"
     "は、右から左にドラッグします。"},
    {564, 32, GuideLine::Plain, "・スクロール：マウスの右ボタンを押したまま、左右に動かします。"},
    {611, 16, GuideLine::Bold, "Quorvelのホームページ"},
};

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The link: a click opens the address and marks it visited.
class LinkLabel final : public QLabel {
  public:
    LinkLabel(const QString& address, QWidget* parent, std::function<void(const QUrl&)> open)
        : QLabel(address, parent), open_(std::move(open)) {}

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        // Label112Click
        if (text().isEmpty()) return;  // no address was given
        const QUrl url(text());
        if (url.scheme() == u"http" || url.scheme() == u"https") open_(url);
        setTextColour(this, QColor(0x80, 0x00, 0x80));
    }

  private:
    std::function<void(const QUrl&)> open_;
};
}  // namespace

QLabel* buildGuidePage(QWidget* page, const QString& homePage,
                       std::function<void(const QUrl&)> open) {
    for (const GuideLine& g : kGuide) {
        auto* label = new QLabel(QString::fromUtf8(g.text), page);
        QFont font = label->font();
        font.setPixelSize(16);
        font.setBold(g.style == GuideLine::Bold);
        label->setFont(font);
        if (g.style == GuideLine::Red) setTextColour(label, Qt::red);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        label->adjustSize();
        label->move(g.left, g.top);
        label->show();  // also when the page is built while on view
    }
    auto* link = new LinkLabel(homePage, page, std::move(open));
    link->setObjectName(QStringLiteral("Label112"));
    link->setAccessibleName(QStringLiteral("Quorvelのホームページ"));
    QFont font = link->font();
    font.setPixelSize(15);
    font.setUnderline(true);
    link->setFont(font);
    setTextColour(link, Qt::blue);
    // Without an address (none was given at build time) there is nothing to visit.
    link->setFocusPolicy(homePage.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    link->adjustSize();
    link->move(16, 634);
    link->show();
    return link;
}
