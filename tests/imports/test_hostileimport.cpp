// Files made to break the import, each given to the real program's command line in a process
// of its own: it must end in bounded time and memory, say what it found, count every row once,
// and leave the database (with whatever lies beside it) as it was when it refuses.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "support/childprocess.h"
#include "support/fixtures.h"
#include "support/platformfaults.h"
#include "support/sqlitefaults.h"
#include "support/zipwriter.h"

namespace {
// The macro comes from the build, so the fixture is found whatever folder the test runs in.
const QString kHealth = QStringLiteral(ZELTAMORA_TESTS_DIR "/imports/fixtures/export.xml");
const QByteArray kHeader = "日付,歩数,体重,体脂肪率,メモ\n";
// Lies outside 0 and 1, the two statuses the test accepts, so it cannot be mistaken for a real
// result.
constexpr int kAnyStatus = -2;

// Stops the whole run on failure, because a source file written only in part would test something
// other than its row says.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write");
}

QByteArray healthXml() { return fileBytes(kHealth); }

// The most memory a run may take, whatever the file holds. A program under Wine starts at
// some 140 MB of its own (Wine's libraries count in its working set).
// AddressSanitizer's shadow memory and quarantine put any run of its own near 1 GB.
#ifdef _WIN32
constexpr qint64 kMostKiB = 400 * 1024;
#elif defined(ZELTAMORA_SANITIZED)
// Counted in KiB like the measured peak, so this is 1400 MB.
constexpr qint64 kMostKiB = 1400 * 1024;
#else
// For scale, a 60 MB row turned whole into UTF-16 would take 120 MB of this by itself.
constexpr qint64 kMostKiB = 250 * 1024;
#endif

// A zip holding one entry; the entry's bytes come from fill, a block at a time.
QString zipWith(const QString& path, const QString& entry,
                const std::function<void(QIODevice&)>& fill, const char* password = nullptr,
                quint32 crc = 0) {
    // The writer is gone once the function returns, and callers that patch the archive open it
    // after that. Those that give a password also hand over the CRC, before any byte of the entry
    // is written.
    testzip::Writer zip(path);
    fill(zip.begin(entry, password, crc));
    return path;
}

// What each hostile file is made of, by the name of its row.
QString make(const QString& kind, const QDir& dir) {
    // Branches that do not return a path of their own write to one of these two names, and the
    // last line of the function picks between them by words in the kind.
    const QString csv = dir.filePath("data.csv");
    const QString zip = dir.filePath("export.zip");
    if (kind == "stray quote") {
        // The quote stands inside an unquoted field, so it must be taken as an ordinary character.
        // If it opened a quoted field, the rows after it would be swallowed instead of six being
        // counted.
        QByteArray b = kHeader;
        for (int d = 1; d <= 6; ++d)
            b += QStringLiteral("2024/05/%1,%2,60,20,said \"hi\n").arg(d).arg(d * 1000).toUtf8();
        write(csv, b);
    } else if (kind == "stray quotes, 200,000 rows") {
        QByteArray b = kHeader;
        // A row is 31 bytes long, so 32 for each saves the buffer from growing again.
        b.reserve(200000 * 32);
        // All rows carry the same date, so 200,000 are counted but one day is stored.
        for (int row = 0; row < 200000; ++row) b += "2024/05/01,1000,60,20,a \"quote\n";
        write(csv, b);
    } else if (kind == "header only") {
        write(csv, kHeader);
    } else if (kind == "quote never closed") {
        // The open quote takes in the line break and the whole second row, up to the end of the
        // file.
        write(csv, kHeader + "2024/05/01,1000,60,20,\"open\n2024/05/02,1000,60,20,x\n");
    } else if (kind == "CR line endings") {
        // With no line feed anywhere, a reader that splits at line feeds alone would see a single
        // line.
        write(csv,
              QByteArray(kHeader).replace('\n', '\r') +
                  "2024/05/01,1000,60,20,a\r2024/05/02,2000,60,20,b\r2024/05/03,3000,60,20,c\r");
    } else if (kind == "a 60 MB row") {
        // 60 << 20 is 62,914,560 bytes without a line break, so a reader that waits for the end of
        // the line must set itself a limit.
        write(csv, kHeader + "2024/05/01,1000,60,20," + QByteArray(60 << 20, 'x') + "\n");
    } else if (kind == "a million undated rows") {
        QByteArray b = kHeader;
        // The first field is not a date, so a million rows are counted and none is stored.
        for (int row = 0; row < 1000000; ++row) b += "x,1\n";
        write(csv, b);
    } else if (kind == "a million columns") {
        // A million commas make 1,000,001 columns in the header row alone.
        write(csv, QByteArray(1000000, ',') + "\n2024/05/01,1\n");
    } else if (kind == "NUL bytes and bad UTF-8") {
        // The length of 25 is given because the text holds a NUL, at which a plain conversion
        // would stop. The blank after \0 keeps the zeros that follow out of the escape.
        write(csv, QByteArray("date,steps,weight,body fat\n") +
                       QByteArray("2024/05/01,1\0 00,60,20,a\n", 25) +
                       "2024/05/02,2000,60,20,\xff\xfe\x80\n");
    } else if (kind == "impossible dates") {
        // A day, a month and a year that no calendar has: three rows counted, none stored.
        write(csv, kHeader + "2024/02/30,1000,60,20,\n2024/13/01,1000,60,20,\n0000/00/00,1,1,1,\n");
    } else if (kind == "UTF-16 CSV") {
        const QString text = QString::fromUtf8(kHeader + "2024/05/01,1000,60,20,\n");
        // The units are copied as they lie in memory, two bytes each, so the FF FE mark fits a
        // little-endian machine.
        write(csv, QByteArray("\xFF\xFE") +
                       QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    } else if (kind == "more days than the limit") {
        QByteArray b = kHeader;
        const QDate first(1000, 1, 1);
        // Both ends count, so these are 400,001 different days. They run from the year 1000 to
        // 2095, which keeps the year at four digits for the yyyy form.
        for (int d = 0; d <= 400000; ++d)
            b += first.addDays(d).toString("yyyy/MM/dd").toLatin1() + ",1,60,20,\n";
        write(csv, b);
    } else if (kind == "SQLite header, damaged pages") {
        // The length is given because the header holds NULs. The filling brings the file to
        // exactly three times 4096 bytes, so its size looks right while its pages make no sense.
        QByteArray b("SQLite format 3\0\x10\0\x01\x01\0\x40\x20\x20", 24);
        b += QByteArray(3 * 4096 - b.size(), '\xA5');
        write(dir.filePath("Gadgetbridge"), b);
        return dir.filePath("Gadgetbridge");
    } else if (kind == "sample table named to inject SQL") {
        // A doubled quote stands for a single one in a quoted SQL name, so the name itself holds a
        // quote and a semicolon and still ends in _ACTIVITY_SAMPLE. Code that puts such a name
        // into a statement has to double the quote again.
        const QString db = dir.filePath("Gadgetbridge");
        sqlOn(db, R"(CREATE TABLE "X""; DROP TABLE DEVICE; --_ACTIVITY_SAMPLE" )"
                  R"((TIMESTAMP INTEGER, DEVICE_ID INTEGER, STEPS INTEGER))");
        sqlOn(
            db,
            R"(INSERT INTO "X""; DROP TABLE DEVICE; --_ACTIVITY_SAMPLE" VALUES (1714521600,1,5))");
        sqlOn(db, "CREATE TABLE DEVICE (_id INTEGER PRIMARY KEY, NAME TEXT)");
        return db;
    } else if (kind == "a Gadgetbridge cell of 100 MB" ||
               kind == "a Health Connect cell of 100 MB") {
        // SQLite allows a cell of a gigabyte, and reads a row whole.
        const bool gadgetbridge = kind.contains("Gadgetbridge");
        // The two kinds differ in file name, table and unit of time: 1714521600 seconds and
        // 1714521600000 milliseconds are the same moment.
        const QString db = dir.filePath(gadgetbridge ? "Gadgetbridge" : "health_connect_export.db");
        sqlOn(db, gadgetbridge ? "CREATE TABLE MI_BAND_ACTIVITY_SAMPLE (TIMESTAMP INTEGER, "
                                 "DEVICE_ID INTEGER, USER_ID INTEGER, STEPS INTEGER)"
                               : "CREATE TABLE weight_record_table (row_id INTEGER PRIMARY KEY, "
                                 "time INTEGER, weight REAL)");
        // The first row is sound and the second holds the blob of 100,000,000 bytes. As no day may
        // be stored, the refusal has to cover the good row too.
        sqlOn(db, gadgetbridge ? "INSERT INTO MI_BAND_ACTIVITY_SAMPLE VALUES "
                                 "(1714521600,1,1,500),(1714521660,1,1,zeroblob(100000000))"
                               : "INSERT INTO weight_record_table VALUES (1,1714521600000,60000),"
                                 "(2,1714608000000,zeroblob(100000000))");
        return db;
    } else if (kind == "1,000 XML entries, none a health export") {
        testzip::Writer z(zip);
        // The comment is left open, so no root element ever comes. A thousand entries of 4 MB are
        // some 4 GB unpacked, which calls for giving up on each one early.
        const QByteArray big = "<?xml version=\"1.0\"?><!-- " + QByteArray(4 << 20, ' ');
        for (int i = 0; i < 1000; ++i) z.add(QStringLiteral("%1.xml").arg(i), big);
    } else if (kind == "a FIFO") {
#ifdef _WIN32
        // No named pipes in folders on Windows: a device name is its file that never ends.
        return QStringLiteral("CON");
#else
        // Opening a FIFO to read waits until somebody writes to it, and here nobody does. The kind
        // of file has to be looked at before it is opened, or the run would hang.
        const QString fifo = dir.filePath("pipe.csv");
        if (!platformfaults::makeFifo(fifo)) qFatal("mkfifo");
        return fifo;
#endif
    } else if (kind == "encrypted zip") {
        const QByteArray xml = healthXml();
        return zipWith(
            zip, "apple_health_export/export.xml", [&](QIODevice& d) { d.write(xml); }, "secret",
            testzip::crcOf(xml));
    } else if (kind == "encrypted zip of another name") {
        // The message must name the encrypted entry even though its name is not that of a health
        // export.
        return zipWith(
            zip, "data.xml", [&](QIODevice& d) { d.write("<HealthData/>"); }, "secret",
            testzip::crcOf("<HealthData/>"));
    } else if (kind == "an empty zip") {
        // An archive without entries is just its end record: four bytes of signature and 18 zeros,
        // 22 bytes in all.
        write(zip, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        return zip;
    } else if (kind == "a spreadsheet workbook") {
        return zipWith(zip, "xl/workbook.xml", [&](QIODevice& d) { d.write("<workbook/>"); });
    } else if (kind == "damaged zip data" || kind == "zip whose size lies") {
        QByteArray xml = healthXml();
        // Everything before the first record is kept from the fixture, so the declaration and the
        // opening of the root element stay valid.
        const qsizetype recordsAt = xml.indexOf("<Record");
        QByteArray many = xml.left(recordsAt);
        // arg() fills both places marked %1, so record 5 has the source s5 and the value 5. The
        // 20,000 records give the archive enough data for the damage to fall in the middle of it.
        for (int i = 0; i < 20000; ++i)
            many += QStringLiteral(
                        "<Record type=\"HKQuantityTypeIdentifierStepCount\" sourceName=\"s%1\" "
                        "unit=\"count\" value=\"%1\" startDate=\"2024-05-01 08:00:00 +0900\" "
                        "endDate=\"2024-05-01 08:10:00 +0900\"/>\n")
                        .arg(i)
                        .toUtf8();
        many += "</HealthData>\n";
        zipWith(zip, "apple_health_export/export.xml", [&](QIODevice& d) { d.write(many); });
        QFile f(zip);
        // ReadWrite keeps the content. The patches leave the length as it is, so writing from
        // position 0 replaces the file completely.
        f.open(QIODevice::ReadWrite);
        QByteArray bytes = f.readAll();
        if (kind == "damaged zip data") {
            // The 64 bytes are overwritten from the middle on, away from the headers at the start
            // and the directory at the end.
            for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = 'Z';
        } else {  // every declared uncompressed size (local and central) made 100 times larger
            for (const QByteArray& signature :
                 {QByteArray("PK\x03\x04", 4), QByteArray("PK\x01\x02", 4)}) {
                const qsizetype at = bytes.indexOf(signature);
                // The uncompressed size lies 22 bytes into a local header and 24 into a central
                // one. The third byte of the signature tells them apart, and the first match is
                // enough as the archive has one entry.
                const qsizetype sizeAt = at + (signature[2] == 3 ? 22 : 24);
                quint32 size = 0;
                // memcpy is used because the field need not be aligned. The XML is about 3.4 MB,
                // so a hundredfold size, some 340 MB, still fits 32 bits.
                memcpy(&size, bytes.constData() + sizeAt, 4);
                size *= 100;
                memcpy(bytes.data() + sizeAt, &size, 4);
            }
        }
        f.seek(0);
        f.write(bytes);
        f.close();
    } else if (kind == "256 MB of whitespace in a zip" || kind == "a 64 MB comment in a zip") {
        const bool comment = kind.startsWith("a 64");
        const QByteArray xml = healthXml();
        // The filling goes in before the first record, where XML allows both blanks and comments,
        // so its size is the one thing wrong with the document.
        const qsizetype at = xml.indexOf("<Record");
        zipWith(zip, "apple_health_export/export.xml", [&](QIODevice& d) {
            d.write(xml.left(at));
            if (comment) d.write("<!--");
            // One block is written over and over, so the test never holds the 256 MB itself.
            const QByteArray block(1 << 20, ' ');
            for (int i = 0; i < (comment ? 64 : 256); ++i) d.write(block);
            if (comment) d.write("-->");
            d.write(xml.mid(at));
        });
    } else if (kind == "a 60 MB JSON of minutes" || kind == "a JSON record of 60 MB") {
        const QString json = dir.filePath("steps-2016-01-01.json");
        QByteArray b = "[";
        if (kind == "a JSON record of 60 MB") {
            // The array has one record whose value is a string of 62,914,560 digits, so reading
            // record by record does not keep the memory down.
            b += R"({"dateTime": "01/01/16 00:00:00", "value": ")" + QByteArray(60 << 20, '7') +
                 "\"}";
        } else {
            b.reserve(61 << 20);
            // i counts minutes: 1440 gives day 02 at 00:00. After 28 days, or 40,320 minutes, the
            // dates start again, so the file names 28 days however many records it takes to reach
            // 60 MB.
            for (int i = 0; b.size() < (60 << 20); ++i)
                b += QStringLiteral(R"(%1{"dateTime": "01/%2/16 %3:%4:00", "value": "12"})")
                         .arg(i ? "," : "")
                         .arg(1 + i / 1440 % 28, 2, 10, QChar(u'0'))
                         .arg(i / 60 % 24, 2, 10, QChar(u'0'))
                         .arg(i % 60, 2, 10, QChar(u'0'))
                         .toUtf8();
        }
        write(json, b + "]");
        return json;
    } else if (kind == "entity expansion") {
        QByteArray b =
            "<?xml version=\"1.0\"?>\n<!DOCTYPE HealthData [\n<!ENTITY a0 \"aaaaaaaaaa\">\n";
        // Each entity repeats the one before it ten times. a0 has 10 characters and a1 has 100, so
        // a9 would have 10,000,000,000, and it is used both in an attribute and in text.
        for (int i = 1; i <= 9; ++i)
            b += QStringLiteral("<!ENTITY a%1 \"%2\">\n")
                     .arg(i)
                     .arg(QStringLiteral("&a%1;").arg(i - 1).repeated(10))
                     .toUtf8();
        b += "]>\n<HealthData><Record type=\"x\" sourceName=\"&a9;\"/>&a9;</HealthData>\n";
        write(dir.filePath("export.xml"), b);
        return dir.filePath("export.xml");
    } else if (kind == "external entity") {
        // Should the entity be loaded, text from that file could turn up in the output, which the
        // test searches for "root:". Whether the program refuses the document or passes over the
        // entity is left open.
        write(dir.filePath("export.xml"),
              "<?xml version=\"1.0\"?>\n<!DOCTYPE HealthData [<!ENTITY x SYSTEM "
              "\"file:///etc/passwd\">]>\n<HealthData><Record "
              "type=\"x\">&x;</Record></HealthData>\n");
        return dir.filePath("export.xml");
    } else if (kind == "truncated XML" || kind == "mismatched XML") {
        QByteArray xml = healthXml();
        // The cut at two thirds loses the end of the root element. The other kind keeps the full
        // length and closes the root under a wrong name.
        xml = kind.startsWith("truncated") ? xml.left(xml.size() * 2 / 3)
                                           : xml.replace("</HealthData>", "</Health>");
        write(dir.filePath("export.xml"), xml);
        return dir.filePath("export.xml");
    } else if (kind == "UTF-16 XML") {
        // The declaration is changed too, so that it agrees with the byte order mark and the file
        // is valid UTF-16.
        const QString text = QString::fromUtf8(healthXml()).replace("UTF-8", "UTF-16");
        write(dir.filePath("export.xml"),
              QByteArray("\xFF\xFE") +
                  QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
        return dir.filePath("export.xml");
    } else if (kind == "100,000 entries, ../ names") {
        testzip::Writer z(zip);
        // The 100,000 empty entries come first, so the search has to pass them all to reach the
        // export. The export's own name climbs out of the folder as well and must still be read,
        // with two days stored.
        for (int i = 0; i < 100000; ++i) z.add(QStringLiteral("../../x%1").arg(i), {});
        z.add("../../apple_health_export/export.xml", healthXml());
    } else {
        // A row added to the table without a branch here stops the run instead of testing an empty
        // path.
        qFatal("no such case");
    }
    // The kind's name decides: a new zip case that returns no path of its own needs "zip" or
    // "entries" in its name, and a CSV case must have neither.
    return kind.contains("zip") || kind.contains("entries") ? zip : csv;
}

// Every file of the folder (and below) with its bytes.
QMap<QString, QByteArray> folderBytes(const QString& folder) {
    // The map is sorted by name, so two snapshots compare equal whatever order the system lists
    // the entries in.
    QMap<QString, QByteArray> all;
    QDir dir(folder);
    // Hidden and system entries are listed too, so a leftover file of either sort shows up.
    // Whatever is not a regular file, such as a subfolder, is noted by name with a fixed mark.
    for (const QFileInfo& f :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System))
        all[f.fileName()] = f.isFile() ? fileBytes(f.filePath()) : QByteArray("<other>");
    return all;
}
}  // namespace

class TestHostileImport : public QObject {
    Q_OBJECT
  private slots:
    // The row's tag is also the kind that make() builds, so tags here and branches there must
    // match letter for letter.
    void refusedOrCountedInBoundedTimeAndMemory_data() {
        QTest::addColumn<int>("status");    // kAnyStatus: either, as long as it ends
        QTest::addColumn<QString>("said");  // a part of the message
        QTest::addColumn<int>("rows");      // the counts' sum; -1: not checked
        QTest::addColumn<int>("newDays");   // days stored; -1: not checked
        QTest::newRow("stray quote") << 0 << "" << 6 << 6;
        QTest::newRow("stray quotes, 200,000 rows") << 0 << "" << 200000 << 1;
        QTest::newRow("header only") << 0 << "" << 0 << 0;
        QTest::newRow("quote never closed") << 1 << "閉じられていません" << -1 << 0;
        QTest::newRow("CR line endings") << 0 << "" << 3 << 3;
        QTest::newRow("a 60 MB row") << 1 << "長すぎる" << -1 << 0;
        QTest::newRow("a million undated rows") << 0 << "" << 1000000 << 0;
        QTest::newRow("a million columns") << 1 << "列が多すぎます" << -1 << 0;
        QTest::newRow("NUL bytes and bad UTF-8") << 0 << "" << 2 << -1;
        QTest::newRow("impossible dates") << 0 << "" << 3 << 0;
        QTest::newRow("UTF-16 CSV") << 1 << "UTF-16" << -1 << 0;
        QTest::newRow("more days than the limit") << 1 << "日数が多すぎる" << -1 << 0;
        QTest::newRow("a FIFO") << 1 << "通常のファイルではない" << -1 << 0;
        QTest::newRow("SQLite header, damaged pages") << 1 << "読めません" << -1 << 0;
        QTest::newRow("sample table named to inject SQL")
            << 1 << "Gadgetbridge のデータベースではありません" << -1 << 0;
        QTest::newRow("a Gadgetbridge cell of 100 MB") << 1 << "1 MB を超える行" << -1 << 0;
        QTest::newRow("a Health Connect cell of 100 MB") << 1 << "1 MB を超える行" << -1 << 0;
        QTest::newRow("1,000 XML entries, none a health export")
            << 1 << "ヘルスケアの書き出し (export.xml) がありません" << -1 << 0;
        QTest::newRow("encrypted zip") << 1 << "暗号化" << -1 << 0;
        QTest::newRow("encrypted zip of another name")
            << 1 << "暗号化されているため読めません (\"data.xml\" など)" << -1 << 0;
        QTest::newRow("an empty zip") << 1 << "空の zip です" << -1 << 0;
        // The counts add up to the 28 days the records name, not to the number of records.
        QTest::newRow("a 60 MB JSON of minutes") << 0 << "" << 28 << -1;
        QTest::newRow("a JSON record of 60 MB") << 1 << "1 番目の記録が長すぎる" << -1 << 0;
        QTest::newRow("a spreadsheet workbook")
            << 1 << "表計算のブック (Excel の .xlsx、LibreOffice の .ods) のため読めません" << -1
            << 0;
        QTest::newRow("damaged zip data") << 1 << "読めません" << -1 << 0;
        // The declared size is wrong but the data is sound, so both a refusal and an import are
        // accepted, within the same memory limit.
        QTest::newRow("zip whose size lies") << kAnyStatus << "" << -1 << -1;
        QTest::newRow("256 MB of whitespace in a zip") << 1 << "16 MB" << -1 << 0;
        QTest::newRow("a 64 MB comment in a zip") << 1 << "16 MB" << -1 << 0;
        QTest::newRow("entity expansion") << 1 << "読めません" << -1 << 0;
        QTest::newRow("external entity") << kAnyStatus << "" << -1 << 0;
        QTest::newRow("truncated XML") << 1 << "読めません" << -1 << 0;
        QTest::newRow("mismatched XML") << 1 << "読めません" << -1 << 0;
        QTest::newRow("UTF-16 XML") << 0 << "" << -1 << 2;
        QTest::newRow("100,000 entries, ../ names") << 0 << "" << -1 << 2;
    }
    void refusedOrCountedInBoundedTimeAndMemory() {
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(int, rows);
        QFETCH(int, newDays);
        TestFolder folder;
        // The source has a folder of its own, so the snapshot of the database's folder is not
        // disturbed by it.
        QTemporaryDir files;
        const QString source = make(QString::fromUtf8(QTest::currentDataTag()), QDir(files.path()));
        const QMap<QString, QByteArray> before = folderBytes(folder.path());

        // A separate process keeps the measured peak free of what the test itself used to build
        // the file, and a crash shows as a signal instead of ending the test.
        const ChildRun run = runChild(QStringLiteral(ZELTAMORA_PROGRAM),
                                      {"--import", source, "--database", folder.databasePath()},
                                      {QStringLiteral("QT_QPA_PLATFORM=") + kChildPlatform});
        // The last arg() takes both outputs in one pass, so a percent sign in the first is not
        // mistaken for a place to fill.
        const QString seen = QStringLiteral("status %1 signal %2, %3 s, %4 MB: %5%6")
                                 .arg(run.status)
                                 .arg(run.signal)
                                 .arg(run.seconds)
                                 .arg(run.peakKiB / 1024)
                                 .arg(run.out, run.err);
        QVERIFY2(run.signal == 0, qPrintable(seen));
        QVERIFY2(run.peakKiB < kMostKiB, qPrintable(seen));
        if (status != kAnyStatus) QVERIFY2(run.status == status, qPrintable(seen));
        QVERIFY2(run.status == 0 || run.status == 1, qPrintable(seen));
        // An empty text is contained in any output, so rows that expect no message pass here.
        QVERIFY2(run.err.contains(said), qPrintable(seen));
        QVERIFY2(!run.out.contains("root:") && !run.err.contains("root:"), qPrintable(seen));
        if (run.status != 0) {
            QVERIFY2(!run.err.trimmed().isEmpty(), qPrintable(seen));
            // One line of the program's own: no library's warning reaches the user.
            QVERIFY2(!run.err.trimmed().contains(u'\n'), qPrintable(seen));
            // Names and bytes must both match, so a journal or a temporary file left beside the
            // database fails as well.
            QVERIFY(folderBytes(folder.path()) == before);  // nothing written, nothing left
        }
        if (rows >= 0) {
            qint64 sum = 0;
            // With the multiline option ^ and $ match at each line, so every line of the form
            // name=number adds to the sum. A row counted under two names, or under none, makes the
            // sum wrong.
            static const QRegularExpression count(QStringLiteral("^\\w+=(\\d+)$"),
                                                  QRegularExpression::MultilineOption);
            for (auto m = count.globalMatch(run.out); m.hasNext();)
                sum += m.next().captured(1).toLongLong();
            QVERIFY2(sum == rows, qPrintable(seen));
        }
        if (newDays == 0)  // nothing to write: no copy made for it either
            QVERIFY2(!QDir(folder.path()).exists("backups"), qPrintable(seen));
        // Reads the file by path after the program has ended, so it sees what was really
        // committed.
        if (newDays >= 0)
            QVERIFY2(sqlOn(folder.databasePath(), R"(SELECT count(*) FROM "qvzelta:qvrecord")")
                             .value(0)
                             .toInt() == newDays,
                     qPrintable(seen));
    }

    // Another program's database as a crash, a writer or a forger leaves it: read as one
    // committed moment from a private copy, never trusted, the user's file and what lies beside
    // it left as they were.
    void outsideDatabasesReadAsOneMoment_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QStringList>("days");  // yyyyMMdd|steps stored
        // The days that the fixture gives in Tokyo time. Rows whose extra content must not change
        // the result expect these same two.
        const QStringList sound = {"20261127|5500", "20261128|1200"};
        QTest::newRow("a crash's journal beside it") << "journal" << 0 << "" << sound;
        // The logged row adds 700 steps, so 1200 becomes 1900. A reader that missed the log would
        // still report 1200.
        QTest::newRow("steps only in the log")
            << "wal" << 0 << "" << QStringList{"20261127|5500", "20261128|1900"};
        QTest::newRow("a view posing as a sample table")
            << "view" << 1 << "表ではありません" << QStringList();
        QTest::newRow("a recursive view")
            << "recursive view" << 1 << "表ではありません" << QStringList();
        QTest::newRow("values of the wrong type")
            << "types" << 0 << "整数でない値" << QStringList{"20261107|100"};
        QTest::newRow("a time before 1900") << "old" << 0 << "1900/01/01 以前" << sound;
    }
    void outsideDatabasesReadAsOneMoment() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(QStringList, days);
        // The day a timestamp falls on depends on the zone: 1795820400 is 27 November 23:00 in UTC
        // but 28 November 08:00 in Tokyo. The child processes are given the same zone.
        qputenv("TZ", kTokyoZone);
        TestFolder folder;
        QTemporaryDir files;
        const QString db = QDir(files.path()).filePath("Gadgetbridge");
        // Statements are cut at every semicolon, so none of them may hold one inside a text or a
        // trigger.
        auto run = [&](const QString& statements) {
            for (const QString& statement : statements.split(u';', Qt::SkipEmptyParts))
                if (!statement.trimmed().isEmpty()) sqlOn(db, statement);
        };
        QStringList fixture;
        for (const QString& line :
             QString::fromUtf8(fileBytes(ZELTAMORA_TESTS_DIR "/imports/fixtures/gadgetbridge.sql"))
                 .split(u'\n'))
            if (!line.trimmed().startsWith(u"--")) fixture << line;
        if (kind == "journal") {
            run(fixture.join(u'\n'));
            // Torn pages in the file, the journal that undoes them beside it.
            sqlitefaults::leaveUnfinishedTransaction(
                db, {"UPDATE MI_BAND_ACTIVITY_SAMPLE SET STEPS=1780998219",
                     "UPDATE DEVICE SET MODEL=zeroblob(20000)"});
        } else if (kind == "wal") {
            run(fixture.join(u'\n'));
            // The added row stays in the write-ahead log beside the database, so a copy of the
            // main file alone would lack it.
            sqlitefaults::leaveInWriteAheadLog(
                db, {"INSERT INTO MI_BAND_ACTIVITY_SAMPLE VALUES (1795820400,1,1,40,700,1,90)"});
        } else if (kind == "view" || kind == "recursive view") {
            run(fixture.join(u'\n'));
            // Both views carry the ending and the columns of a sample table. The recursive one has
            // no end condition, so selecting all its rows would not finish, and it must be refused
            // before it is read.
            run(kind == "view"
                    ? "CREATE VIEW X_ACTIVITY_SAMPLE AS SELECT 1795734000 AS TIMESTAMP, 1 AS "
                      "DEVICE_ID, 99999 AS STEPS"
                    : "CREATE VIEW R_ACTIVITY_SAMPLE AS WITH RECURSIVE c(x) AS (SELECT 1 UNION "
                      "ALL SELECT x+1 FROM c) SELECT x AS TIMESTAMP, 1 AS DEVICE_ID, x AS STEPS "
                      "FROM c");
        } else if (kind == "types") {
            // 2026-11-01 … 11-07, 09:00 in Tokyo: one value of each wrong type, then a good one.
            run("CREATE TABLE MI_BAND_ACTIVITY_SAMPLE (TIMESTAMP, DEVICE_ID, STEPS);"
                "INSERT INTO MI_BAND_ACTIVITY_SAMPLE VALUES (1793491200,1,'abc'),"
                "(1793577600,1,x'00ff'),(1793664000,1,'NaN'),(1793750400,1,'2026-06-15'),"
                "(1793836800,1,2.5),(1793923200,1,'12abc'),(1794009600,1,100),"
                "('2026-11-07',1,50),(1794009600,'one',50)");
        } else {
            run(fixture.join(u'\n'));
            // This is 1 January 1900, 00:00 in UTC. The row must be reported and left out while
            // the fixture's two days are still stored.
            run("INSERT INTO MI_BAND_ACTIVITY_SAMPLE VALUES (-2208988800,1,1,40,800,1,80)");
        }
        // Taken after the arranging, so a journal or log left there is part of what must stay
        // unchanged.
        const QMap<QString, QByteArray> beside = folderBytes(files.path());
        // The dry run comes first and must already give the final status and message.
        const ChildRun child =
            runChild(QStringLiteral(ZELTAMORA_PROGRAM),
                     {"--import", db, "--dry-run", "--database", folder.databasePath()},
                     {QStringLiteral("QT_QPA_PLATFORM=") + kChildPlatform,
                      QStringLiteral("TZ=") + kTokyoZone});
        const QString seen =
            QStringLiteral("status %1: %2%3").arg(child.status).arg(child.out, child.err);
        QVERIFY2(child.status == status, qPrintable(seen));
        // Both outputs are searched, as the expected text may be a refusal or a remark on a run
        // that succeeds.
        QVERIFY2((child.out + child.err).contains(said), qPrintable(seen));
        QVERIFY(folderBytes(files.path()) == beside);  // the user's file and its companions
        // A refused database has nothing to apply, and its expected list of days is empty.
        if (status != 0) return;
        const ChildRun applied = runChild(QStringLiteral(ZELTAMORA_PROGRAM),
                                          {"--import", db, "--database", folder.databasePath()},
                                          {QStringLiteral("QT_QPA_PLATFORM=") + kChildPlatform,
                                           QStringLiteral("TZ=") + kTokyoZone});
        QVERIFY2(applied.status == 0, qPrintable(applied.err));
        // The || operator joins number and text into one string, such as 20261127|5500. The order
        // by date makes the list comparable.
        QCOMPARE(sqlOn(folder.databasePath(),
                       R"(SELECT rcd_dateInt||'|'||rcd_footstep FROM "qvzelta:qvrecord" )"
                       R"(ORDER BY rcd_date)"),
                 days);
        QVERIFY(folderBytes(files.path()) == beside);
    }

    // Windows' own doors: device names, a folder, a path past 260 characters, a file another
    // program holds without sharing. A refusal says what it found and writes nothing; a long
    // path is read as any other.
    void windowsDoors_data() {
        QTest::addColumn<QString>("door");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("CON") << "CON" << 1 << "通常のファイルではない";
        QTest::newRow("NUL with an extension") << "nul.csv" << 1 << "通常のファイルではない";
        QTest::newRow("COM1 in a folder") << "folder/COM1" << 1 << "通常のファイルではない";
        QTest::newRow("a folder") << "folder" << 1 << "通常のファイルではない";
        QTest::newRow("a path past 260 characters") << "long" << 0 << "";
        QTest::newRow("a Japanese name with spaces") << "歩行 記録/髙橋 さんの歩数.csv" << 0 << "";
        QTest::newRow("held by another program") << "held" << 1 << "ほかのプログラム";
    }
    void windowsDoors() {
#ifndef _WIN32
        // The rest of the test uses Windows calls, so it is compiled there and skipped elsewhere.
        QSKIP("Windows' device names, path length and sharing modes");
#else
        QFETCH(QString, door);
        QFETCH(int, status);
        QFETCH(QString, said);
        TestFolder folder;
        QTemporaryDir files;
        const QDir dir(files.path());
        QVERIFY(dir.mkdir("folder"));
        const QByteArray csv = "date,steps\n2026/11/01,8000\n";
        QString source = dir.filePath(door);
        HANDLE held = INVALID_HANDLE_VALUE;
        // The device name has to reach the program bare, not joined to the folder.
        if (door == "CON") source = door;
        // Of the rows, this holds for the Japanese name alone: nul.csv has no folder part and
        // folder/COM1 no extension. The two device names therefore get no file written.
        if (door.endsWith(u".csv") && door.contains(u'/')) {
            QVERIFY(dir.mkpath(door.section(u'/', 0, 0)));
            write(source, csv);
        }
        if (door == "long") {
            // The part below the folder is 286 characters long by itself, while each single name
            // stays under the 255 that a file system allows.
            source = dir.filePath(QString(120, u'a') + u'/' + QString(120, u'b') + u'/' +
                                  QString(40, u'c') + QStringLiteral(".csv"));
            QVERIFY(source.size() > 260);
            QVERIFY(QDir().mkpath(QFileInfo(source).absolutePath()));
            write(source, csv);
        }
        if (door == "held") {
            source = dir.filePath("held.csv");
            write(source, csv);
            // The share mode of 0 denies any other opening of the file for as long as the handle
            // is held.
            held = CreateFileW(reinterpret_cast<const wchar_t*>(source.utf16()), GENERIC_READ, 0,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            QVERIFY(held != INVALID_HANDLE_VALUE);
        }
        // A failed check returns early, so the handle is closed by a guard. The guard is declared
        // after the temporary folder and so runs before the folder is removed, which an open
        // handle would prevent.
        const auto release = qScopeGuard([&] {
            if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        });
        const QMap<QString, QByteArray> before = folderBytes(folder.path());
        const ChildRun run = runChild(QStringLiteral(ZELTAMORA_PROGRAM),
                                      {"--import", source, "--database", folder.databasePath()},
                                      {QStringLiteral("QT_QPA_PLATFORM=") + kChildPlatform,
                                       QStringLiteral("TZ=") + kTokyoZone});
        const QString seen =
            QStringLiteral("status %1: %2%3").arg(run.status).arg(run.out, run.err);
        QVERIFY2(run.status == status && run.err.contains(said), qPrintable(seen));
        if (status != 0) QVERIFY(folderBytes(folder.path()) == before);
        // The accepted rows all use the same CSV of one day, so its step count alone shows that
        // the file was read.
        if (status == 0)
            QCOMPARE(sqlOn(folder.databasePath(), R"(SELECT rcd_footstep FROM "qvzelta:qvrecord")"),
                     QStringList{"8000"});
#endif
    }
};

// A console application object is enough, as the program under test runs in processes of its own.
QTEST_GUILESS_MAIN(TestHostileImport)
#include "test_hostileimport.moc"
