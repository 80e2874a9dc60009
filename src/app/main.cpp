#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include "app/clock.h"
#include "app/prompter.h"
#include "app/tform1.h"

namespace {
// Tahoma where it is installed; otherwise a Japanese UI font, so no text shows as boxes.
QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Meiryo UI"), QStringLiteral("Yu Gothic UI"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(16);
    return font;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zeltamora"));
    QApplication::setFont(windowFont());

    SystemClock clock;
    DialogPrompter prompter;
    TForm1 form({QApplication::applicationDirPath(), &clock, &prompter});
    prompter.setParent(&form);
    form.show();
    return QApplication::exec();
}
