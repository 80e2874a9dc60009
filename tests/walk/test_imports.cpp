/*
 * Checks how a phone's health export becomes one entry per day. The first table pins down the
 * decimal conversion by itself, as counts of ten-thousandths; the next test reads a fixture
 * export, once as plain XML and once packed into a zip, and expects the same days from both. The
 * last one covers a cancelled read and a file that is no export.
 */
#include <quazip.h>
#include <quazipfile.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "store/apperror.h"
#include "walk/importsources.h"

namespace {
// The build has to define ZELTAMORA_TESTS_DIR as a string literal, since it is joined here with
// the literal after it.
const QString kExport = QStringLiteral(ZELTAMORA_TESTS_DIR "/walk/fixtures/export.xml");

// The export as a phone writes it: apple_health_export/export.xml inside export.zip.
QString zipped(const QTemporaryDir& dir) {
    const QString path = dir.filePath("export.zip");
    QuaZip zip(path);
    // qFatal rather than QVERIFY: that macro returns without a value, which a function returning
    // QString cannot do.
    if (!zip.open(QuaZip::mdCreate)) qFatal("cannot write the zip");
    QuaZipFile entry(&zip);
    QFile xml(kExport);
    if (!xml.open(QIODevice::ReadOnly) ||
        !entry.open(QIODevice::WriteOnly, QuaZipNewInfo("apple_health_export/export.xml")))
        qFatal("cannot write the zip entry");
    entry.write(xml.readAll());
    // The entry is closed before the archive, because a zip ends with a directory of its finished
    // entries.
    entry.close();
    zip.close();
    return path;
}
}  // namespace

class TestImports : public QObject {
    Q_OBJECT
  private slots:
    void decimalsAreScaledExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("factor");
        QTest::addColumn<int>("factorScale");
        QTest::addColumn<qint64>("count");  // -1: refused
        QTest::newRow("kilograms") << "65.4" << qint64{1} << 0 << qint64{654000};
        QTest::newRow("a fraction as percent") << "0.215" << qint64{100} << 0 << qint64{215000};
        // The factor is 45359237 with 8 decimals, or 0.45359237 kg to the pound: 154.3 lb are
        // 69.98930… kg, kept as 699893.
        QTest::newRow("pounds") << "154.3" << qint64{45359237} << 8 << qint64{699893};
        QTest::newRow("a float's tail") << "70.30000305175781" << qint64{1} << 0 << qint64{703000};
        // 0.00005 is half a count and goes to the even 0; 0.00015 is one and a half and goes to
        // the even 2.
        QTest::newRow("half to even, down") << "0.00005" << qint64{1} << 0 << qint64{0};
        QTest::newRow("half to even, up") << "0.00015" << qint64{1} << 0 << qint64{2};
        QTest::newRow("negative") << "-1.5" << qint64{1} << 0 << qint64{-15000};
        QTest::newRow("an exponent") << "1e5" << qint64{1} << 0 << qint64{-1};
        QTest::newRow("no digits") << "." << qint64{1} << 0 << qint64{-1};
        // Times 10,000 this is about 10^21, more than a qint64 holds, so it is refused.
        QTest::newRow("beyond the stored range")
            << "99999999999999999" << qint64{1} << 0 << qint64{-1};
    }
    void decimalsAreScaledExactly() {
        QFETCH(QString, text);
        QFETCH(qint64, factor);
        QFETCH(int, factorScale);
        QFETCH(qint64, count);
        const auto scaled = imports::scaledCount(text, factor, factorScale);
        if (count == -1)
            QVERIFY(!scaled);
        else
            QCOMPARE(scaled, std::optional<qint64>(count));
    }

    void appleHealthDayByDay_data() {
        QTest::addColumn<bool>("zip");
        QTest::newRow("export.xml") << false;
        QTest::newRow("export.zip") << true;
    }
    void appleHealthDayByDay() {
        QFETCH(bool, zip);
        QTemporaryDir dir;
        const imports::SourceRead read = imports::readAppleHealth(zip ? zipped(dir) : kExport);
        QCOMPARE(read.days.size(), std::size_t(2));
        const imports::SourceDay& first = read.days.at(QDate(2024, 5, 1));
        QCOMPARE(first.steps, std::optional<qint64>(5920));  // the watch's 5,920, not 11,420
        QCOMPARE(first.weightKg->toText(), QStringLiteral("65.4"));  // the later of the day
        QCOMPARE(first.bodyFatPercent->toText(), QStringLiteral("21.5"));
        const imports::SourceDay& second = read.days.at(QDate(2024, 5, 2));
        QCOMPARE(second.steps, std::optional<qint64>(1500));
        QCOMPARE(second.weightKg->toText(), QStringLiteral("69.9893"));  // 154.3 lb
        // A measure missing on a day stays an empty optional and is not taken as zero.
        QVERIFY(!second.bodyFatPercent);
        QCOMPARE(read.notes.size(), 1);
        QVERIFY2(read.notes[0].contains("Apple Watch") && read.notes[0].contains("2024/05/01"),
                 qPrintable(read.notes[0]));
    }

    void readingCanBeCancelledAndRefusesOtherFiles() {
        // The callback's false ends the read with Cancelled, so even this small fixture must reach
        // the callback at least once.
        QVERIFY_THROWS_EXCEPTION(
            imports::Cancelled,
            imports::readAppleHealth(kExport, [](qint64, qint64) { return false; }));
        QTemporaryDir dir;
        QFile other(dir.filePath("other.xml"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // Well-formed XML with a Record element is not enough; this root element is notes.
        other.write("<notes><Record type=\"x\"/></notes>");
        // Closing writes out the buffered text before the reader opens the file by name.
        other.close();
        QVERIFY_THROWS_EXCEPTION(AppError, imports::readAppleHealth(other.fileName()));
    }
};

QTEST_MAIN(TestImports)
#include "test_imports.moc"
