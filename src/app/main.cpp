#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QScopeGuard>
#include <QTextStream>
#include <memory>

#include "app/commandline.h"
#include "app/datalocation.h"
#include "app/qttranslations.h"
#include "core/apperror.h"
#include "core/clock.h"
#include "platform/interruption.h"
#include "ui/window/prompter.h"
#include "ui/window/tform1.h"
#include "views/fitting.h"

#ifdef ZELTAMORA_FIRST_PAINT_PROBE
#include "firstpaint.h"
#endif
#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

namespace {
// The arguments as typed: on Windows argv holds them in the system's code page, which cannot
// hold every name a path may have, so the wide command line is read instead.
QStringList programArguments(int argc, char** argv) {
    QStringList arguments;
#ifdef _WIN32
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; i < count; ++i) arguments << QString::fromWCharArray(wide[i]);
    LocalFree(wide);
#else
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
#endif
    return arguments;
}

// A command started from a console prints there. The program is a window program on Windows,
// so it has no console of its own: it joins the one it was started from, even when its output
// goes to a file or a pipe, so that Ctrl+C there reaches it, and writes there what is not
// already going elsewhere. (A system that gave it the console already refuses the joining, and
// the console stays.) Text goes out as UTF-8.
void printToTheStartingConsole() {
#ifdef _WIN32
    const auto unset = [](DWORD which) {
        const HANDLE h = GetStdHandle(which);
        return h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_UNKNOWN;
    };
    const bool outUnset = unset(STD_OUTPUT_HANDLE), errUnset = unset(STD_ERROR_HANDLE);
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (outUnset) std::freopen("CONOUT$", "w", stdout);
        if (errUnset) std::freopen("CONOUT$", "w", stderr);
    }
    SetConsoleOutputCP(CP_UTF8);
#endif
}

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

// Where a command draws pages without a window. On Windows, the system's own platform: its fonts
// are the ones the report's text needs (the off-screen platform has none there), and it is the
// platform the package ships. Elsewhere off screen, so no display is needed (a command over ssh).
#ifdef _WIN32
constexpr char kDrawingPlatform[] = "windows";
#else
constexpr char kDrawingPlatform[] = "offscreen";
#endif

int main(int argc, char** argv) {
    const QStringList arguments = programArguments(argc, argv);
    const commandline::Request request = commandline::requestOf(arguments);
    if (request != commandline::Request::Window) printToTheStartingConsole();
    if (request == commandline::Request::Command) interruption::endRunOnSignals();
    if (request != commandline::Request::Window) {
        // No window: a report draws its pages on the drawing platform, and Qt's own notes
        // about the platform (a display missing, a call Wine lacks) stay off the one line the
        // command prints: the command says itself what failed. Only an end Qt forces is said.
        std::unique_ptr<QCoreApplication> app;
        // Whatever way the command returns, an interruption from then on lets it end by itself.
        const auto returning = qScopeGuard([] { interruption::workDone(); });
        if (commandline::drawsPages(arguments)) {
            qputenv("QT_QPA_PLATFORM", kDrawingPlatform);
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
                if (type == QtFatalMsg) QTextStream(stderr) << m << Qt::endl;
            });
            app = std::make_unique<QApplication>(argc, argv);
            QApplication::setFont(windowFont());
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        QCoreApplication::setApplicationName(QStringLiteral("zeltamora"));
        installQtJapanese(app.get());
        QTextStream out(stdout);
        QTextStream err(stderr);
        // Help, the version and a mistyped command line need no data: nothing is made for them.
        if (request == commandline::Request::Answer)
            return commandline::answer(arguments, out, err);
        SystemClock clock;
        try {
            // A file named by --database needs no data folder, so none is made for it.
            const QString named = commandline::databaseFileOption(arguments);
            return commandline::run(arguments,
                                    named.isNull() ? databaseFolderFor(standardFolders())
                                                   : QFileInfo(named).absolutePath(),
                                    clock, out, err);
        } catch (const AppError& e) {
            err << commandline::sentence(e.message()) << Qt::endl;
            return 1;
        }
    }
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zeltamora"));
    // Names the desktop entry, whose icon and name the desktop then shows for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("zeltamora"));
    QApplication::setFont(windowFont());
    installQtJapanese(&app);

    SystemClock clock;
    DialogPrompter prompter;
    const DataFolders folders = standardFolders();
    const QString named = commandline::databaseFileOption(QApplication::arguments());
    if (const QString problem =
            named.isNull() ? QString() : commandline::namedDatabaseProblem(named);
        !problem.isEmpty()) {
        prompter.error(problem);
        return 1;
    }
    // A file named by --database needs no data folder, so none is made for it.
    QString databaseFolder = named.isNull() ? folders.program : QFileInfo(named).absolutePath();
    if (named.isNull()) {
        try {
            databaseFolder = databaseFolderFor(folders);
        } catch (const AppError& e) {
            prompter.error(e.message());  // the start then says the database is missing
        }
    }
    FormServices services{databaseFolder, &clock, &prompter};
    services.reportFolder = reportFolderFor(folders);
    services.databaseFile = named;
    TForm1 form(services);
    if (form.endsAtOnce()) return 0;  // another copy is running; nothing was written
    prompter.setParent(&form);
    form.show();
#ifdef ZELTAMORA_FIRST_PAINT_PROBE
    // The benchmark's build of this same start: it ends once the window is first painted.
    reportFirstPaint(form.pages(), qEnvironmentVariable("ZELTAMORA_BENCH_STARTED_NS"));
#endif
    return QApplication::exec();
}
