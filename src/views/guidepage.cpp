#include "views/guidepage.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "views/controls.h"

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

// What the pages beyond the guide above do, under it: a heading and its lines, each wrapped to
// the page's width.
struct LaterSection {
    const char* heading;
    std::initializer_list<const char*> lines;
};

const LaterSection kLaterSections[] = {
    {"５．データ管理（バックアップと復元）",
     {"・起動した日の最初の起動で、その時点の記録の写しを自動で作ります。自動の写しは7日分・4週分・"
      "12か月分を残します。［今すぐバックアップ（Ｂ）］でいつでも写しを作れます。",
      "・［復元…（Ｒ）］は、一覧で選んだ写しを、何も選んでいなければ選んだファイルを、今の記録の写"
      "し"
      "を作ってから元に戻します。［削除…（Ｄ）］は選んだ写しを消します。どちらも確かめてから行い"
      "ます。"}},
    {"６．ほかのプログラムの記録の取り込み",
     {"・［データ管理］の［取り込み…（Ｉ）］で、ほかのプログラムの記録を取り込めます。読める形式:"
      " %1。",
      "・取り込む前にプレビューで日ごとの新規・変更・変更なしと取り込まない理由を確かめられます。登"
      "録"
      "済みの値は［上書き］にチェックを付けたときだけ置き換わり、［取り込む］を押すまでは何も書き"
      "込みません。"}},
    {"７．CSV出力",
     {"・［データ履歴］の［CSV出力（Ｃ）］で、すべての歩行データを CSV ファイル（シフトJIS）に書き"
      "出します。表計算ソフトで開けます。"}},
    {"８．健康レポート",
     {"・［データ履歴］の［健康レポート…］で期間を選び、歩数・体重・BMI・体脂肪率のまとめとグラフ、"
      "日ごとの記録を A4 の PDF に保存したり、印刷したりできます。健診や通院のときにお使いくだ"
      "さい。",
      "・3か月より長い期間のグラフは、週ごとの平均で描きます。記録のない日（週）はグラフの線が"
      "切れます。"}},
    {"９．到着の予測とグラフの切り替え",
     {"・［データ登録］と［歩行Navi］に、直近の歩いたペースから次の地点とゴールに着く日の予測を"
      "表示します。日付を選ぶと、その日までにゴールするための1日の歩数がわかります。",
      "・グラフのページでは、月別・週別（BMIグラフは日別も）の切り替えと、表示する期間（1か月・"
      "3か月・1年・全期間）を選べます。"}},
    {"１０．地図",
     {"・［地図］に、東京ICから西宮ICまでの経路と、今の挑戦で歩いたところ、今いる位置を表示します。"
      "次の地点とゴールには到着予測の日付を添えます。",
      "・マウスのホイールや＋／－キーで拡大・縮小、ドラッグや矢印キーで移動、［ルート全体を表示］や"
      "Homeキーで全体に戻ります。右クリックで地図を画像（PNG）として保存できます。",
      "・右の一覧で挑戦回数を選ぶと、それぞれの地点に着いた日がわかります。"}},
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

QLabel* buildGuidePage(QWidget* tab, const QString& homePage, const QString& importFormats,
                       std::function<void(const QUrl&)> open) {
    // The guide runs past the tab's height: it scrolls, its first screen as it always was. Its
    // scroll bar stands below the tab's exit button, which stays over the text.
    const QList<QWidget*> onTop = tab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    auto* scroll = new QScrollArea(tab);
    scroll->setObjectName(QStringLiteral("guideScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    auto* bar = new QScrollBar(Qt::Vertical, tab);
    bar->setObjectName(QStringLiteral("guideScrollBar"));
    QScrollBar* inner = scroll->verticalScrollBar();
    QObject::connect(inner, &QScrollBar::rangeChanged, bar, &QScrollBar::setRange);
    QObject::connect(inner, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    QObject::connect(bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    auto place = [tab, bar, top = 36] {
        const int width = bar->sizeHint().width();
        bar->setGeometry(tab->width() - width, top, width, std::max(0, tab->height() - top));
    };
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("guideContents"));
    page->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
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

    constexpr int kWidth = 980;
    int top = 680;
    for (const LaterSection& section : kLaterSections) {
        auto* heading = new QLabel(QString::fromUtf8(section.heading), page);
        QFont bold = heading->font();
        bold.setPixelSize(16);
        bold.setBold(true);
        heading->setFont(bold);
        heading->adjustSize();
        heading->move(16, top);
        top += heading->height() + 8;
        for (const char* text : section.lines) {
            QString shown = QString::fromUtf8(text);
            if (shown.contains(u"%1")) shown = shown.arg(importFormats);
            auto* line = new QLabel(shown, page);
            QFont plain = line->font();
            plain.setPixelSize(16);
            line->setFont(plain);
            line->setWordWrap(true);
            line->setTextInteractionFlags(Qt::NoTextInteraction);
            line->setFixedWidth(kWidth - 32 - 16);
            line->setFixedHeight(line->heightForWidth(line->width()));
            line->move(32, top);
            top += line->height() + 6;
        }
        top += 14;
    }
    page->resize(kWidth, top + 16);
    scroll->setWidget(page);
    page->show();  // the tab is on view when it is built
    scroll->show();
    bar->setRange(inner->minimum(), inner->maximum());
    bar->setPageStep(inner->pageStep());
    QObject::connect(inner, &QScrollBar::rangeChanged, bar,
                     [bar, inner] { bar->setPageStep(inner->pageStep()); });
    place();
    onEvent(tab, QEvent::Resize, place);
    bar->show();
    for (QWidget* w : onTop) w->raise();
    bar->raise();
    return link;
}
