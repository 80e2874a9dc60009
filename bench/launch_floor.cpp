// The floor of "launch to first paint": a plain Qt program with the same window, font and
// eleven tabs of Japanese labels, ending as soon as its window has been painted.
// bench_launch_floor --pages: shows every tab, closes and prints its peak memory in MB instead.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QTabWidget>
#include <QTimer>

#include "firstpaint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QFont font;
    font.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    font.setPixelSize(16);
    QApplication::setFont(font);
    QMainWindow window;
    auto* tabs = new QTabWidget(&window);
    for (const char* caption :
         {"データ登録", "データ履歴", "歩行Navi", "歩数グラフ", "達成率グラフ", "BMIグラフ",
          "歩数ベスト", "歩数ワースト", "挑戦記録", "利用記録", "使用方法"}) {
        auto* page = new QLabel(QString::fromUtf8(caption), tabs);
        tabs->addTab(page, QString::fromUtf8(caption));
    }
    window.setCentralWidget(tabs);
    window.resize(1004, 703);
    window.show();
    if (app.arguments().value(1) == u"--pages") {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
        }
        QElapsedTimer closing;
        closing.start();
        window.close();
        delete tabs;  // the window's contents go, as the program's do when it closes
        std::printf("%.1f %.1f\n", peakMegabytes(),
                    static_cast<double>(closing.nsecsElapsed()) / 1e6);
        return 0;
    }
    reportFirstPaint(&window, qEnvironmentVariable("ZELTAMORA_BENCH_STARTED_NS"));
    return QApplication::exec();
}
