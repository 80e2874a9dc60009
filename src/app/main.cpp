#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QTextStream>

#include "app/clock.h"
#include "app/commandline.h"
#include "app/prompter.h"
#include "app/qttranslations.h"
#include "app/tform1.h"
#include "store/apperror.h"
#include "views/fitting.h"

namespace {
// Every handler shows its own failures; this is the last guard, so that a failure that
// escapes one still reaches the user as an error box instead of ending the program.
class Application final : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const AppError& e) {
            DialogPrompter().error(e.message());
        } catch (const std::exception& e) {
            DialogPrompter().error(
                QStringLiteral("予期しないエラーのため、操作を続けられませんでした (%1)")
                    .arg(QString::fromLocal8Bit(e.what())));
        }
        return false;
    }
};
}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (commandline::asksForCommand(arguments)) {
        // No window, so no display is needed.
        QCoreApplication app(argc, argv);
        installQtJapanese(&app);
        SystemClock clock;
        QTextStream out(stdout);
        QTextStream err(stderr);
        return commandline::run(QCoreApplication::arguments(),
                                QCoreApplication::applicationDirPath(), clock, out, err);
    }
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zeltamora"));
    QApplication::setFont(windowFont());
    installQtJapanese(&app);

    SystemClock clock;
    DialogPrompter prompter;
    TForm1 form({QApplication::applicationDirPath(), &clock, &prompter});
    if (form.endsAtOnce()) return 0;  // another copy is running; nothing was written
    prompter.setParent(&form);
    form.show();
    return QApplication::exec();
}
