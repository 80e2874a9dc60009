// The data-management controller on its own, its work on a thread of its own as for a user:
// the window's thread stays free, the preview stays open until its work ends or is cancelled,
// and a restore keeps the window still while it works.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "commands/commandhistory.h"
#include "store/recordstore.h"
#include "support/fixtures.h"
#include "ui/datamanagement/backgroundwork.h"
#include "ui/datamanagement/datamanagement.h"
#include "ui/datamanagement/importpreview.h"

namespace {
struct Management {
    TestFolder folder;
    FakeClock clock{QDateTime(QDate(2009, 7, 26), QTime(21, 0))};
    RecordingPrompter prompter;
    QWidget window;
    QWidget pageWidget;
    BackupPage page = buildBackupPage(&pageWidget);
    std::unique_ptr<RecordStore> store = std::make_unique<RecordStore>(folder.path());
    std::optional<QString> importPath;
    std::optional<QString> restorePath;
    int imported = 0;
    int restarted = 0;
    CommandHistory history;
    std::unique_ptr<DataManagementController> manage;

    Management() {
        manage = std::make_unique<DataManagementController>(
            &window, DataManagementServices{
                         &clock, &prompter, [this](const QString&) { return restorePath; },
                         [this] { return importPath; }, false, [this] { ++restarted; }, &history});
        // An import's days are announced by the store as many days changed.
        QObject::connect(store.get(), &RecordStore::changed, &window,
                         [this](const RecordChange& change) { imported += change.manyDays; });
        manage->attach(store.get(), store->database().filePath());
        manage->setPage(page);
        window.show();
    }
    ImportPreview* preview() const { return window.findChild<ImportPreview*>(); }
    QString counts() const { return preview()->findChild<QLabel*>("lblImportCounts")->text(); }
};

// Rows enough that reading them takes a while: days from 2001 on, most of them after today.
QString longCsv(const QTemporaryDir& dir) {
    const QString path = dir.filePath("long.csv");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write("date,steps\n");
    QByteArray rows;
    for (int i = 0; i < 300000; ++i)
        rows += QDate(2001, 1, 1).addDays(i).toString("yyyy-MM-dd").toLatin1() + ',' +
                QByteArray::number(5000 + i % 1000) + '\n';
    f.write(rows);
    return path;
}
}  // namespace

class TestBackgroundWork : public QObject {
    Q_OBJECT
  private slots:
    // The job's thread rounds long double as the window's thread does (64 significant bits),
    // so an import planned there stores what one planned here would.
    void aJobComputesWithTheWindowsPrecision() {
        const auto bitsKept = [] {
            volatile long double sum = 1.0L;
            volatile long double small = 0x1p-60L;  // kept with 64 bits, lost with 53
            sum = sum + small;
            return sum != 1.0L;
        };
        QVERIFY(bitsKept());
        BackgroundWork work(false);
        std::optional<bool> kept;
        bool ended = false;
        work.start([&] { kept = bitsKept(); }, [&](std::exception_ptr) { ended = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ended, kPatientMs);
        QCOMPARE(kept, std::optional<bool>(true));
    }
    void anImportWorksOffTheWindowsThread() {
        QTemporaryDir dir;
        Management m;
        m.importPath = longCsv(dir);
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ticks += m.manage->busy() ? 1 : 0; });
        ticker.start(1);
        m.manage->import();
        ImportPreview* preview = m.preview();
        QVERIFY(preview && preview->working());
        // While it reads, neither Esc nor the window's close closes it.
        QTest::keyClick(preview, Qt::Key_Escape);
        preview->close();
        QVERIFY(preview->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!m.manage->busy(), kPatientMs);
        QVERIFY2(ticks > 0, "the window's thread waited for the reading");
        QVERIFY2(m.counts().startsWith("新規 3129 日"), qPrintable(m.counts()));

        QTest::mouseClick(preview->findChild<QPushButton*>("btnImportApply"), Qt::LeftButton);
        QVERIFY(m.manage->busy());
        QVERIFY(preview->working());
        QTRY_VERIFY_WITH_TIMEOUT(!m.manage->busy(), kPatientMs);
        QCOMPARE(m.prompter.errors, QStringList());
        QCOMPARE(m.imported, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!m.preview(), kPatientMs);  // accepted and gone
        QCOMPARE(sqlOn(m.folder.databasePath(), R"(SELECT count(*) FROM "qvzelta:qvrecord")"),
                 QStringList{"3129"});
    }

    void cancelStopsAReadingAndThePreviewStaysOpen() {
        QTemporaryDir dir;
        Management m;
        m.importPath = longCsv(dir);
        const QByteArray before = fileBytes(m.folder.databasePath());
        m.manage->import();
        ImportPreview* preview = m.preview();
        QTest::mouseClick(preview->findChild<QPushButton*>("btnImportCancel"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m.manage->busy(), kPatientMs);
        QVERIFY(preview->isVisible());
        QCOMPARE(m.counts(), QStringLiteral("読み込みを取りやめました"));
        QVERIFY(!preview->findChild<QPushButton*>("btnImportApply")->isEnabled());
        QTest::mouseClick(preview->findChild<QPushButton*>("btnImportCancel"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m.preview(), kPatientMs);
        QCOMPARE(fileBytes(m.folder.databasePath()), before);
        QCOMPARE(m.imported, 0);
    }

    void aRestoreChecksAndCopiesOffTheWindowsThread() {
        TestFolder other;
        sqlOn(other.databasePath(), insertDays(0, 120));
        sqlOn(other.databasePath(), R"(UPDATE "qvzelta:gbasic" SET bsc_name='復元 太郎')");
        Management m;
        m.restorePath = other.databasePath();
        QSignalSpy restoring(m.manage.get(), &DataManagementController::restoring);
        m.manage->restore();
        QVERIFY(m.manage->busy());
        QCOMPARE(restoring.size(), 1);
        QVERIFY(!m.page.restore->isEnabled());  // no second restore meanwhile
        // The check, the question, then the copy of the current file, each in its turn.
        QTRY_VERIFY_WITH_TIMEOUT(m.restarted == 1, kPatientMs);
        QCOMPARE(m.prompter.errors, QStringList());
        QCOMPARE(m.prompter.questions.size(), 1);
        QVERIFY(!m.manage->busy());
        QVERIFY(m.page.restore->isEnabled());
        QCOMPARE(restoring.last().value(0).toBool(), false);
        QCOMPARE(m.store->currentProfile().name, QStringLiteral("復元 太郎"));
        QVERIFY2(m.page.status->text().startsWith("復元しました"),
                 qPrintable(m.page.status->text()));
    }
};

QTEST_MAIN(TestBackgroundWork)
#include "test_backgroundwork.moc"
