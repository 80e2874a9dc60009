// Works the real window's restore or import once, for a test that kills it at every instant:
// datadoorworker FOLDER restore|import FILE. The clock is fixed; every question is answered yes.
// Prints DONE and ends with 0 when the operation succeeded.
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>

#include "support/fixtures.h"
#include "ui/datamanagement/importpreview.h"
#include "ui/window/tform1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString file = args.value(3);
    FakeClock clock(QDateTime(QDate(2009, 7, 26), QTime(12, 0, 0)));
    RecordingPrompter prompter;  // answers every question yes
    FormServices services{.databaseFolder = args.value(1), .clock = &clock, .prompter = &prompter};
    services.chooseRestoreFile = [file](const QString&) { return std::optional(file); };
    services.chooseImportFile = [file] { return std::optional(file); };
    TForm1 form(services);
    const auto failed = [&] {
        for (const QString& e : prompter.errors) std::printf("ERR %s\n", qUtf8Printable(e));
        return !prompter.errors.isEmpty();
    };
    if (failed()) return 1;
    form.show();
    // データ管理: its buttons are made when it is first on view.
    form.pages()->setCurrentWidget(form.findChild<QWidget*>(QStringLiteral("tabDataManage")));
    const auto click = [](QObject* parent, const char* name) {
        auto* button = parent->findChild<QPushButton*>(QString::fromLatin1(name));
        if (!button) std::exit(2);
        button->click();
    };
    // The work runs on its own thread, as for a user; the window's events go on meanwhile.
    const auto waitForWork = [&form] {
        while (form.dataManagement().busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    // A preloaded kill point counts from here on: the start before is swept elsewhere.
#ifndef _WIN32
    if (auto arm = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "zeltamora_killpoint_arm")))
        arm();
#endif
    if (args.value(2) == u"restore") {
        click(&form, "btnRestore");
        waitForWork();
    } else {
        click(&form, "btnImport");
        auto* preview = form.findChild<ImportPreview*>(QStringLiteral("ImportPreview"));
        if (!preview) return 2;
        waitForWork();
        click(preview, "btnImportApply");
        waitForWork();
    }
    if (failed()) return 1;
    std::printf("DONE\n");
    return 0;
}
