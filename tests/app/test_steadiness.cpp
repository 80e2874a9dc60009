#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/childprocess.h"
#include "support/fixtures.h"
#include "support/testwindow.h"

// The real program beside the real window, on files as a hostile or unlucky user leaves them.
namespace {
const QDateTime kNow(QDate(2009, 7, 26), QTime(21, 0));

ChildRun program(const QStringList& arguments, const QStringList& environment = {}) {
    return runChild(QStringLiteral(ZELTAMORA_PROGRAM), arguments,
                    QStringList{"QT_QPA_PLATFORM=offscreen"} + environment);
}

QString said(const ChildRun& run) {
    return QStringLiteral("status %1 signal %2: %3%4")
        .arg(run.status)
        .arg(run.signal)
        .arg(run.out, run.err);
}

QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
}
}  // namespace

class TestSteadiness : public QObject {
    Q_OBJECT
  private slots:
    // Two names of one file are one file: a hard link (or a bind mount) meets the window's lock.
    void anotherNameOfTheOpenFileIsRefused_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("import") << "--import";
        QTest::newRow("restore") << "--restore";
    }
    void anotherNameOfTheOpenFileIsRefused() {
        QFETCH(QString, command);
        TestWindow w(kNow);
        w.start();
        QTemporaryDir elsewhere;
        const QString hard = elsewhere.filePath("hard.nx1");
        QCOMPARE(::link(QFile::encodeName(w.db()).constData(), QFile::encodeName(hard).constData()),
                 0);
        const QString csv =
            writeFile(elsewhere.filePath("days.csv"), "date,steps\n2009/07/20,8000\n");
        TestFolder other;
        const QString argument = command == "--import" ? csv : other.databasePath();
        const QByteArray before = fileBytes(w.db());
        const ChildRun run = program({command, argument, "--database", hard});
        QVERIFY2(run.status == 1 && run.err.contains("起動中"), qPrintable(said(run)));
        QCOMPARE(fileBytes(w.db()), before);
        QCOMPARE(fileBytes(hard), before);
        QVERIFY(!QFileInfo::exists(elsewhere.filePath("backups")));
    }
};

QTEST_MAIN(TestSteadiness)
#include "test_steadiness.moc"
