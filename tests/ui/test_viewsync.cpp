// Views catch up with the records when their page comes on view. Random registrations and
// corrections across months and challenges, with the next challenge started at every goal, some
// of them undone and redone, an import and a restore now and then, and a random page shown after
// each step: every result a shown view reads equals a fresh run of its statement, row for row and
// text for text, and every chart on view shows those rows.
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "store/recordstore.h"
#include "support/testwindow.h"
#include "views/charts.h"

class TestViewSync : public QObject {
    Q_OBJECT
  private slots:
    void shownViewsEqualAFreshRun_data() {
        QTest::addColumn<bool>("undoing");
        QTest::newRow("changes") << false;
        QTest::newRow("changes, some undone and redone") << true;
    }
    void shownViewsEqualAFreshRun() {
        QFETCH(bool, undoing);
        int undone = 0, redone = 0;
        TestWindow w(QDateTime(QDate(2009, 7, 1), QTime(21, 0, 0)));
        w.start();
        QRandomGenerator random(20091020);
        QRandomGenerator undoChoice(20091021);  // its own draws: the other steps' stay as they are
        RecordStore& store = *w.form->store();
        const std::vector<std::pair<QueryResult*, const NamedQuery*>> results = {
            {&store.history(), &queries::history()},
            {&store.currentChallenge(), &queries::currentChallenge()},
            {&store.months(), &queries::months()},
            {&store.bestDays(), &queries::bestDays()},
            {&store.worstDays(), &queries::worstDays()},
            {&store.challenges(), &queries::challenges()},
            {&store.usageLog(), &queries::usageLogTable()}};
        QTemporaryDir files;
        const QString snapshot = files.filePath("snapshot.nx1");
        const QString csv = files.filePath("days.csv");
        for (int step = 0; step < 60; ++step) {
            w.showPage("tabInput");
            if (step == 12) QFile::copy(w.db(), snapshot);  // the one file is a whole copy
            if (step == 40) {
                w.restorePath = snapshot;
                const QStringList before = w.records();
                w.find<QPushButton>("btnRestore")->click();
                QVERIFY(w.records() != before);  // put back as it was at step 12
            } else if (step % 25 == 24) {
                // Days of other months, new and stored, from a file.
                QFile file(csv);
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write("日付,歩数\n");
                for (int i = 0; i < 5; ++i)
                    file.write(QDate(2009, 6, 1)
                                   .addDays(random.bounded(150))
                                   .toString("yyyy/MM/dd,")
                                   .toUtf8() +
                               QByteArray::number(1000 + random.bounded(9000)) + "\n");
                file.close();
                const qsizetype stored = w.records().size();
                ImportPreview* preview = w.openImportPreview(csv);
                QVERIFY(preview);
                preview->findChild<QPushButton*>("btnImportApply")->click();
                // (With undoing, the file's days are drawn otherwise and may all be after today.)
                QVERIFY(undoing ? w.records().size() >= stored : w.records().size() > stored);
            } else if (undoing && w.ui().btnRedo->isEnabled() && undoChoice.bounded(2) == 0) {
                w.ui().btnRedo->click();
                ++redone;
            } else if (undoing && w.ui().btnUndo->isEnabled() && undoChoice.bounded(4) == 0) {
                // Undone, a change is followed by the views as the change itself was.
                w.ui().btnUndo->click();
                ++undone;
            } else if (w.ui().btnNextChallenge->isEnabled() && random.bounded(2) == 0) {
                w.ui().btnNextChallenge->click();
            } else {
                // New days and corrections over four months; sometimes a day worth half a route.
                const QDate day = QDate(2009, 7, 1).addDays(random.bounded(120));
                const int steps = random.bounded(10) == 0 ? 400000 : 1000 + random.bounded(20000);
                w.registerDay(day, QString::number(steps));
            }
            QCOMPARE(w.prompter.errors + w.prompter.messages, QStringList());
            w.form->pages()->setCurrentIndex(
                static_cast<int>(random.bounded(w.form->pages()->count())));
            const int challenge = store.profile().currentText(QStringLiteral("cha_count")).toInt();
            for (const auto& [shown, query] : results) {
                if (!shown->onView()) continue;
                QVERIFY2(!shown->isStale(), qPrintable(query->name));
                QueryResult fresh(store.database(), *query);
                fresh.open(query == &queries::currentChallenge()
                               ? store.currentChallengeParams(challenge)
                               : Params{});
                QVERIFY2(resultRows(*shown) == resultRows(fresh),
                         qPrintable(QStringLiteral("%1 at step %2").arg(query->name).arg(step)));
            }
            for (RecordChart* chart : w.form->findChildren<RecordChart*>()) {
                if (!chart->isVisible() || chart->objectName() == u"DBChart7") continue;
                const QueryResult& source =
                    chart->objectName() == u"DBChart1" || chart->objectName() == u"DBChart3"
                        ? store.currentChallenge()
                        : store.months();
                QCOMPARE(chart->labels().size(), source.rowCount());
            }
        }
        // Challenges were crossed, or changes undone and redone.
        if (undoing)
            QVERIFY(undone > 3 && redone > 1);
        else
            QVERIFY(store.profile().currentText(QStringLiteral("cha_count")).toInt() > 1);
    }
};

QTEST_MAIN(TestViewSync)
#include "test_viewsync.moc"
