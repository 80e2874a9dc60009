// The program's start, ending as soon as the window has been shown: bench_launch FOLDER
#include <QApplication>
#include <QTimer>

#include "app/clock.h"
#include "app/prompter.h"
#include "app/tform1.h"
#include "firstpaint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SystemClock clock;
    DialogPrompter prompter;
    TForm1 form({app.arguments().value(1), &clock, &prompter});
    form.show();
    reportFirstPaint(app.arguments().value(2));
    return QApplication::exec();
}
