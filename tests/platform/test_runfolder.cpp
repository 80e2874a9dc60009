#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "platform/runfolder.h"

// The run's folder is process-wide and its ending cannot be undone: this test has the process
// to itself.
class TestRunFolder : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(temp.isValid());
        for (const char* name : {"TMPDIR", "TMP", "TEMP"})  // as each system looks for it
            qputenv(name, QFile::encodeName(QDir::toNativeSeparators(temp.path())));
        QCOMPARE(QDir::tempPath(), temp.path());
    }

    // Work that asks for a scratch folder after an interruption removed the run's folder (the
    // ending runs on its own thread, the work goes on until the process ends) gets none, and
    // nothing is made in the temporary folder for the ended run to leave behind.
    void aScratchFolderAfterTheEndingIsNoneAnywhere() {
        const std::unique_ptr<QTemporaryDir> before = runfolder::scratch(QStringLiteral("zip"));
        QVERIFY(before);
        QVERIFY(before->path().startsWith(runfolder::path() + '/'));
        runfolder::removeOwnNow();
        QVERIFY(!runfolder::scratch(QStringLiteral("zip")));
        QStringList left =
            QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
#ifdef Q_OS_WIN
        // There the run's folder keeps its open lock until the process ends; the next run
        // removes it.
        left.removeAll(QFileInfo(runfolder::path()).fileName());
#endif
        QCOMPARE(left, QStringList());
    }

  private:
    QTemporaryDir temp;
};

QTEST_GUILESS_MAIN(TestRunFolder)
#include "test_runfolder.moc"
