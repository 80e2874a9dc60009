// Works the real window's restore or import once, for a test that kills it at every instant:
// datadoorworker FOLDER restore|import FILE. The clock is fixed; every question is answered yes.
// Prints DONE and ends with 0 when the operation succeeded.
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>

#include "app/clock.h"
#include "app/importpreview.h"
#include "app/prompter.h"
#include "app/tform1.h"

namespace {
class FixedClock final : public Clock {
  public:
    QDateTime now() const override { return QDateTime(QDate(2009, 7, 26), QTime(12, 0, 0)); }
};

class YesPrompter final : public Prompter {
  public:
    void message(const QString&) override {}
    void error(const QString& t) override { ++failures, std::printf("ERR %s\n", qPrintable(t)); }
    bool confirm(const QString&) override { return true; }
    int failures = 0;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString file = args.value(3);
    FixedClock clock;
    YesPrompter prompter;
    FormServices services{.databaseFolder = args.value(1), .clock = &clock, .prompter = &prompter};
    services.chooseRestoreFile = [file](const QString&) { return std::optional(file); };
    services.chooseImportFile = [file] { return std::optional(file); };
    TForm1 form(services);
    if (prompter.failures) return 1;
    form.show();
    form.pages()->setCurrentIndex(form.pages()->count() - 1);  // データ管理: its buttons are made
    const auto click = [](QObject* parent, const char* name) {
        auto* button = parent->findChild<QPushButton*>(QString::fromLatin1(name));
        if (!button) std::exit(2);
        button->click();
    };
    if (args.value(2) == u"restore") {
        click(&form, "btnRestore");
    } else {
        click(&form, "btnImport");
        auto* preview = form.findChild<ImportPreview*>(QStringLiteral("ImportPreview"));
        if (!preview) return 2;
        click(preview, "btnImportApply");
    }
    if (prompter.failures) return 1;
    std::printf("DONE\n");
    return 0;
}
