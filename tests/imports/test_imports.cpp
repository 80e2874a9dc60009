
/*
 * Checks the import code end to end and in parts: cell texts, CSV lines and records, whole CSV
 * files, Apple Health exports and the plan that sets a file's days against stored ones. Most tests
 * are table-driven: a slot ending in _data fills rows, and the slot of the same name runs once per
 * row, taking the columns with QFETCH. Inputs are built in memory, written to a temporary
 * directory or read from fixtures, then passed through the public functions of the imports
 * namespace, and results are flattened to short texts joined by bars so one comparison covers many
 * values. The time zone is set once before the tests, and the expected days of moments with an
 * offset depend on it.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <utility>

#include "core/apperror.h"
#include "imports/cellvalues.h"
#include "imports/csvrecords.h"
#include "imports/importplan.h"
#include "imports/importsources.h"
#include "support/fixtures.h"
#include "support/zipwriter.h"

namespace {
// ZELTAMORA_TESTS_DIR has to expand to a string literal, since it is joined to the rest of the
// path at compile time.
const QString kExport = QStringLiteral(ZELTAMORA_TESTS_DIR "/imports/fixtures/export.xml");

// The export as a phone writes it: apple_health_export/export.xml inside export.zip.
QString zipped(const QTemporaryDir& dir) {
    const QString path = dir.filePath("export.zip");
    QFile xml(kExport);
    // QVERIFY can't be used here: on failure it returns without a value, and this function returns
    // a QString. qFatal stops the whole run instead.
    if (!xml.open(QIODevice::ReadOnly)) qFatal("cannot read the export");
    // The entry keeps its folder in the name, so reading the zip also proves that the export is
    // found below the top level.
    testzip::write(path, {{QStringLiteral("apple_health_export/export.xml"), xml.readAll()}});
    return path;
}
// A profile of the current challenge that records weight, and body fat where asked.
Profile recordingProfile(bool bodyFat = false) {
    Profile profile;
    // The same 1 leads the StoredDay built in fillingNotOverwriting, which is how that row belongs
    // to this profile's challenge. Change both together.
    profile.chaCount = 1;
    profile.birthday = QDate(1970, 1, 1);
    profile.useWeight = true;
    // Off by default, as in fillingNotOverwriting, whose texts have no body fat.
    // valuesNoPersonHasAreNeverStored passes true because its rows expect body fat in the preview
    // and the write.
    profile.useBfp = bodyFat;
    profile.targetFootstep = 8000;
    profile.pace = 70;
    profile.heigh = Decimal4::fromInteger(170);
    return profile;
}
}  // namespace

// Qt Test calls the private slots in the order they are declared, and finds a table by its name:
// renaming a test without its _data slot leaves it without rows. The slots share no fields, so
// each can be run alone once initTestCase has set the zone.
class TestImports : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this slot by its name once, before the first test and its table.
    void initTestCase() {
        // Moments become days of the computer's time zone: here Tokyo's.
        qputenv("TZ", kTokyoZone);
        // Makes the C library take up the TZ just set. Without it, a zone read earlier in the
        // process could stay in force and shift the expected days.
        tzset();
    }

    // What a file's rows mean together: units in the header, blank cells, moments with offsets,
    // rows of intervals summed, readings of one day combined per value.
    void valuesOfAFile_data() {
        QTest::addColumn<QByteArray>("csv");
        // A day whose row was not usable gets a fifth part, "|!" and the problem text, as in the
        // rows with a wrong number of values.
        QTest::addColumn<QStringList>("days");  // yyyyMMdd|steps|weight|body fat
        QTest::addColumn<QString>("refusal");   // a part of the message, when refused
        // 137.6 lb × 0.45359237 = 62.41431 kg, kept to four decimals as 62.4143.
        QTest::newRow("pounds in the header")
            << QByteArray("Date,Steps,Weight (lb)\n2026-11-03,8000,137.6\n")
            << QStringList{"20261103|8000|62.4143|"} << "";
        // Had the header's unit won, the weight would have stayed 137.6.
        QTest::newRow("the cell's unit over the header's")
            << QByteArray("Date,Steps,Weight (kg)\n2026-11-03,8000,137.6 lb\n")
            << QStringList{"20261103|8000|62.4143|"} << "";
        // Rows with a time are parts of a day and add up: 500 + 12 = 512. The row at 00:00 already
        // belongs to the next day.
        QTest::newRow("rows of minutes summed")
            << QByteArray(
                   "date,time,steps\n2026-11-03,07:00,500\n2026-11-03,07:01,12\n"
                   "2026-11-04,00:00,3\n")
            << QStringList{"20261103|512||", "20261104|3||"} << "";
        // Tokyo is nine hours ahead: 14:59Z is 23:59 on the 3rd, so 3 steps stay there. 15:00Z is
        // 00:00 on the 4th, 22:00Z is 07:00 on the 4th, and 08:00+09:00 is already Tokyo time,
        // giving 4 + 7 + 1 = 12. The offset is accepted as Z, +0000 and +09:00.
        QTest::newRow("UTC moments become Tokyo days")
            << QByteArray(
                   "timestamp,steps\n2026-11-03T14:59:00Z,3\n2026-11-03T22:00:00Z,7\n"
                   "2026-11-03T15:00:00+0000,4\n2026-11-04T08:00:00+09:00,1\n")
            << QStringList{"20261103|3||", "20261104|12||"} << "";
        // Blank cells say nothing, so the 21:00 row replaces only the weight (62.0 by 61.5), while
        // the 8000 steps and the 23.0 of 07:00 stay.
        QTest::newRow("an evening weighing keeps the morning's body fat")
            << QByteArray(
                   "日時,歩数,体重,体脂肪率\n2026/11/03 07:00,8000,62.0,23.0\n"
                   "2026/11/03 21:00,,61.5,\n")
            << QStringList{"20261103|8000|61.5|23"} << "";
        // The 21:00 row comes first in the file and still wins, so readings have to be compared by
        // time and not by position.
        QTest::newRow("the last reading by time, whatever the order")
            << QByteArray("日時,体重\n2026/11/03 21:00,61.5\n2026/11/03 07:00,62.0\n")
            << QStringList{"20261103||61.5|"} << "";
        // Covers null, --, NaN, - and N/A, each beside a good value in its row. The good value
        // must survive and the day must carry no problem.
        QTest::newRow("no-value cells drop only themselves")
            << QByteArray(
                   "date,steps,weight,fat\n2026-11-03,8000,null,--\n2026-11-04,NaN,60,-\n"
                   "2026-11-05,7000,N/A,20\n")
            << QStringList{"20261103|8000||", "20261104||60|", "20261105|7000||20"} << "";
        // The four dashes look alike but are different characters: the long vowel mark, the
        // horizontal bar, the em dash and the full-width hyphen. Dropping one from the reader
        // breaks a single cell here.
        QTest::newRow("dashes and #N/A drop only their cell")
            << QByteArray(
                   "日付,歩数,体重,体脂肪率\n2026-11-03,8000,ー,―\n2026-11-04,7000,#N/A,—\n"
                   "2026-11-05,6000,－,20\n")
            << QStringList{"20261103|8000||", "20261104|7000||", "20261105|6000||20"} << "";
        // The header puts a word before 体重 and its unit in full-width brackets, and both must
        // still lead to the weight column in kilograms.
        QTest::newRow("Google Fit in a Japanese account")
            << QByteArray("日付,歩数,平均体重（kg）\n2026-11-03,8000,62.5\n")
            << QStringList{"20261103|8000|62.5|"} << "";
        // The date and the time come from two columns. The two 6:41 cells are different moments of
        // one day, so their steps add up to 512.
        QTest::newRow("午前 and 午後 in a time column")
            << QByteArray("日付,時刻,歩数\n2026/11/03,午前 6:41,500\n2026/11/03,午後 6:41,12\n")
            << QStringList{"20261103|512||"} << "";
        // Values away from their names are no day's: the row is said, never read by position.
        QTest::newRow("an unquoted thousands separator")
            << QByteArray("date,steps,weight\n2026-11-03,8,123,62\n2026-11-04,9000,61\n")
            << QStringList{"20261103||||!2 行目: 値が 4 個あり、見出しの 3 列と合いません "
                           "(引用符のない桁区切りなど)",
                           "20261104|9000|61|"}
            << "";
        QTest::newRow("a row too short to reach the weight")
            << QByteArray("date,steps,weight\n2026-11-03,8000\n2026-11-04,9000,,\n")
            << QStringList{"20261103||||!2 行目: 値が 2 個あり、見出しの 3 列と合いません "
                           "(引用符のない桁区切りなど)",
                           "20261104|9000||"}
            << "";
        // A sheet of weeks: a blank row, a title and the header again between them.
        QTest::newRow("blocks of one header are read on")
            << QByteArray(
                   "日付,歩数\n2026/11/02,8000\n2026/11/03,7000\n\n第2週,\n日付,歩数\n"
                   "2026/11/09,6000\n\n第3週\n\n2026/11/16,5000\n")
            << QStringList{"20261102|8000||", "20261103|7000||", "20261109|6000||",
                           "20261116|5000||"}
            << "";
        // The second header differs from the first, so reading stops there. The 62 must not turn
        // up as the weight of the same day, nor as steps.
        QTest::newRow("another table ends the reading")
            << QByteArray("Date,Steps\n2026-11-02,8000\n\nBody\nDate,Weight\n2026-11-02,62\n")
            << QStringList{"20261102|8000||"} << "";
        // Without a time, two rows of one day are two versions of it, not parts: the result is
        // 200, not 300. Compare the rows of minutes above, which are summed.
        QTest::newRow("a daily file: the later row replaces")
            << QByteArray("date,steps\n2026-11-03,100\n2026-11-03,200\n")
            << QStringList{"20261103|200||"} << "";
        // The time has no offset and is still taken as UTC: 22:00 on the 3rd is 07:00 on the 4th
        // in Tokyo. The 21.5 is already a percentage and must not be multiplied by 100.
        QTest::newRow("Zepp Life body readings in UTC, fatRate in percent")
            << QByteArray(
                   "time,weight,height,bmi,fatRate\n2026-11-03 22:00:00,60.0,170,20.8,21.5\n")
            << QStringList{"20261104||60|21.5"} << "";
        // A refused file has no days to compare, so the list is empty and the message must quote
        // the unit that was not understood.
        QTest::newRow("an unknown unit in the header")
            << QByteArray("Date,Steps,Weight (stone)\n2026-11-03,8000,10\n") << QStringList()
            << "\"stone\"";
        // kg is a known unit, but not one for body fat, so the unit has to be checked against the
        // column's quantity.
        QTest::newRow("body fat counted in kilograms")
            << QByteArray("Date,Steps,Body fat (kg)\n2026-11-03,8000,10\n") << QStringList()
            << "\"kg\"";
        // The message has to show the header line as found, so the user can see which names were
        // there.
        QTest::newRow("a date and no value column")
            << QByteArray("Date,Note\n2026-11-03,hello\n") << QStringList() << "Date,Note";
    }
    // Writes the row's bytes to a file and reads them with the layout found by inspectCsv, as a
    // real import would. The outcome is either a list of day texts or an AppError, and the row
    // says which of the two is due.
    void valuesOfAFile() {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, days);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        QFile file(dir.filePath("file.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(csv);
        // Closing flushes the buffered bytes. Read before that, the file could still look empty or
        // cut short.
        file.close();
        const imports::Input input = imports::Input::file(file.fileName());
        QStringList read;
        try {
            // Both calls sit inside the try because a refusal may come from finding the layout or
            // from reading the rows.
            const imports::SourceRead source = imports::readCsv(input, imports::inspectCsv(input));
            // The expected lists are in ascending order of day, so the comparison also relies on
            // days being walked in that order.
            for (const auto& [day, d] : source.days)
                read << QStringLiteral("%1|%2|%3|%4")
                                .arg(day.toString("yyyyMMdd"),
                                     d.steps ? QString::number(*d.steps) : QString(),
                                     d.weightKg ? d.weightKg->toText() : QString(),
                                     d.bodyFatPercent ? d.bodyFatPercent->toText() : QString()) +
                            (d.problem.isEmpty() ? QString() : QStringLiteral("|!") + d.problem);
        } catch (const AppError& e) {
            // An error in a row that expects days fails here and prints the message, which would
            // otherwise be lost.
            QVERIFY2(!refusal.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
            return;
        }
        // Needed because refusal rows carry an empty list of days: a file wrongly accepted with no
        // days would otherwise pass the comparison below.
        QVERIFY2(refusal.isEmpty(), "read, not refused");
        QCOMPARE(read, days);
    }

    void cellsAsPeopleWriteThem_data() {
        QTest::addColumn<QString>("text");
        // The date is followed by a space even when there is no time, hence expectations such as
        // "2026-11-29 " with a space at the end.
        QTest::addColumn<QString>("day");     // yyyy-MM-dd HH:mm, "" when not a day
        // One text goes through the readers for day, steps, weight and body fat, so a row also
        // shows which of them must turn it down.
        QTest::addColumn<QString>("steps");   // "" when not a count
        QTest::addColumn<QString>("weight");  // kg; "" when not one
        QTest::addColumn<QString>("bodyFat");
        QTest::newRow("Japanese date") << "2026年11月29日"
                                       << "2026-11-29 "
                                       << ""
                                       << ""
                                       << "";
        QTest::newRow("full-width Japanese date") << "２０２６年１１月２日"
                                                  << "2026-11-02 "
                                                  << ""
                                                  << ""
                                                  << "";
        // Japanese sheets: a weekday after the day, an era's year, 午前 and 午後.
        const std::pair<const char*, const char*> japaneseDays[] = {
            {"2026/11/2(月)", "2026-11-02 "},
            {"2026/11/02（月曜日） 7:05", "2026-11-02 07:05"},
            {"令和8年11月2日", "2026-11-02 "},
            {"令和元年5月1日", "2019-05-01 "},
            {"平成31年4月30日", "2019-04-30 "},
            {"平成31年5月1日", ""},  // Reiwa by then: no calendar wrote it
            {"令和1年4月30日", ""},
            {"R8.11.2", "2026-11-02 "},
            {"H30/1/5", "2018-01-05 "},
            {"2026/11/02 午前 6:41", "2026-11-02 06:41"},
            {"2026/11/02 午後12:05", "2026-11-02 12:05"},
            {"2026/11/02 午前12:05", "2026-11-02 00:05"},
            {"2026/11/02 午後13:05", ""},
            {"11/2", ""},  // no year: no day to guess
        };
        // The text doubles as the row's name. Worked values: 令和8 is 2018 + 8 = 2026, 平成31 is 1988
        // + 31 = 2019 and H30 is 2018. Reiwa starts on 2019-05-01, so an era's year beyond its own
        // days gives nothing. 午前12:05 is 00:05 and 午後12:05 stays 12:05, while 13 after 午後 is
        // turned down.
        for (const auto& [text, day] : japaneseDays)
            QTest::newRow(text) << text << day << ""
                                << ""
                                << "";
        QTest::newRow("date and time") << "2026-11-04 07:30"
                                       << "2026-11-04 07:30"
                                       << ""
                                       << ""
                                       << "";
        // 23:30 at -05:00 is 04:30 UTC on the 5th, which is 13:30 in Tokyo.
        QTest::newRow("ISO with offset: the moment in Tokyo") << "2026-11-04T23:30:00-05:00"
                                                              << "2026-11-05 13:30"
                                                              << ""
                                                              << ""
                                                              << "";
        // 1795824000000 ms is exactly 20785 days after 1970-01-01, which is 2026-11-28. It is
        // 09:00 in Tokyo, yet the expected text has no time: UTC midnight stands for a plain date.
        // Nor may the number pass as a step count.
        QTest::newRow("UTC midnight in milliseconds") << "1795824000000"
                                                      << "2026-11-28 "
                                                      << ""
                                                      << ""
                                                      << "";
        // The common forms, read without the general pattern, read as it reads them.
        QTest::newRow("date, T and seconds") << "2026-11-04T07:30:59"
                                             << "2026-11-04 07:30"
                                             << ""
                                             << ""
                                             << "";
        QTest::newRow("slashes and a time") << "2026/11/04 07:30"
                                            << "2026-11-04 07:30"
                                            << ""
                                            << ""
                                            << "";
        // An impossible time drops the whole cell. Keeping the date alone would put the row on a
        // day it may not mean.
        QTest::newRow("an hour past the day") << "2026-11-04 24:00"
                                              << ""
                                              << ""
                                              << ""
                                              << "";
        // The two separators need not match each other.
        QTest::newRow("mixed marks") << "2026-11/04"
                                     << "2026-11-04 "
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("year zero") << "0000-01-01"
                                   << ""
                                   << ""
                                   << ""
                                   << "";
        // Too long for a day written in digits, too short for milliseconds. The cell readers apply
        // no limits of what is plausible; that is left to planImport, as
        // valuesNoPersonHasAreNeverStored shows.
        QTest::newRow("nine digits of steps") << "123456789"
                                              << ""
                                              << "123456789"
                                              << "123456789"
                                              << "123456789";
        // The shape is right but February has no 30th, so the date must be checked against the
        // calendar and not rolled over into March.
        QTest::newRow("impossible date") << "2026/02/30"
                                         << ""
                                         << ""
                                         << ""
                                         << "";
        // A bare number has no unit to tell its kind, so steps, weight and body fat all accept it.
        // The column decides which reader is asked.
        QTest::newRow("full-width steps") << "８２００"
                                          << ""
                                          << "8200"
                                          << "8200"
                                          << "8200";
        // The unit 歩 settles the kind, so the weight and body fat readers must refuse the same
        // text.
        QTest::newRow("steps with unit and thousands") << "8,200歩"
                                                       << ""
                                                       << "8200"
                                                       << ""
                                                       << "";
        // A whole number written as a float still counts as steps, and the quantities come back
        // without the zero tail.
        QTest::newRow("a float's zero tail") << "8200.0"
                                             << ""
                                             << "8200"
                                             << "8200"
                                             << "8200";
        QTest::newRow("kilograms") << "62.0kg"
                                   << ""
                                   << ""
                                   << "62"
                                   << "";
        // 154.3 × 0.45359237 = 69.98930, so 69.9893 at four decimals. The unit also keeps the text
        // from passing as steps or body fat.
        QTest::newRow("pounds") << "154.3 lb"
                                << ""
                                << ""
                                << "69.9893"
                                << "";
        QTest::newRow("percent") << "23.0%"
                                 << ""
                                 << ""
                                 << ""
                                 << "23";
        QTest::newRow("full-width percent") << "２３．５％"
                                            << ""
                                            << ""
                                            << ""
                                            << "23.5";
        // The minus sign makes all four readers refuse, so a negative value never comes back as 5.
        QTest::newRow("negative") << "-5"
                                  << ""
                                  << ""
                                  << ""
                                  << "";
        QTest::newRow("a word") << "abc"
                                << ""
                                << ""
                                << ""
                                << "";
    }
    // Each reader returns an optional. An empty one is turned into "", so a refusal and a value
    // can be compared as texts.
    void cellsAsPeopleWriteThem() {
        QFETCH(QString, text);
        QFETCH(QString, day);
        QFETCH(QString, steps);
        QFETCH(QString, weight);
        QFETCH(QString, bodyFat);
        const auto when = imports::readCellDay(text);
        // A date without a time has a null QTime, whose toString is empty. That leaves just the
        // date and its space.
        QCOMPARE(when ? when->day.toString("yyyy-MM-dd ") + when->at.toString("HH:mm") : QString(),
                 day);
        const auto count = imports::readCellSteps(text);
        QCOMPARE(count ? QString::number(*count) : QString(), steps);
        const auto kg = imports::readCellQuantity(text, imports::Quantity::Weight, false);
        QCOMPARE(kg ? kg->toText() : QString(), weight);
        const auto fat = imports::readCellQuantity(text, imports::Quantity::BodyFat, false);
        QCOMPARE(fat ? fat->toText() : QString(), bodyFat);
    }

    // Values no person has are a misread row: the day is skipped with the value and the range,
    // its other values with it; the bounds themselves are a person's.
    void valuesNoPersonHasAreNeverStored_data() {
        // The parts always number three, so "0||" means zero steps and no weight or body fat, not
        // a missing count.
        QTest::addColumn<QString>("fileDay");  // steps|weight|body fat, "" for none
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("detail");  // a part of what the preview shows
        // The limits are tested from both sides: 150000 is stored and 150001 is not, and for
        // weight 10 passes while 9.9999, one step of four decimals less, does not.
        QTest::newRow("the most steps") << "150000|62|20"
                                        << "new"
                                        << "歩数 150000";
        // The weight and body fat here are fine, yet nothing of the day may be written: one
        // impossible value makes the whole row doubtful.
        QTest::newRow("steps beyond a day's")
            << "150001|62|20"
            << "skipped_invalid"
            << "歩数 150001 は 1 日の歩数としてありえません (0〜150000 歩)";
        // Zero is a real count and is stored. It must not be treated as "no steps".
        QTest::newRow("no steps at all") << "0||"
                                         << "new"
                                         << "歩数 0";
        QTest::newRow("the lightest weight") << "8000|10|"
                                             << "new"
                                             << "体重 10";
        QTest::newRow("under the lightest")
            << "8000|9.9999|"
            << "skipped_invalid"
            << "体重 9.9999 kg は体重としてありえません (10〜300 kg)";
        QTest::newRow("the heaviest weight") << "8000|300|"
                                             << "new"
                                             << "体重 300";
        QTest::newRow("a weight of 777 kg") << "8000|777|"
                                            << "skipped_invalid"
                                            << "体重 777 kg";
        QTest::newRow("the least body fat") << "8000||2"
                                            << "new"
                                            << "体脂肪率 2";
        QTest::newRow("body fat under the essential")
            << "8000||1.5"
            << "skipped_invalid"
            << "体脂肪率 1.5 % は体脂肪率としてありえません (2〜75 %)";
        QTest::newRow("the most body fat") << "8000||75"
                                           << "new"
                                           << "体脂肪率 75";
        // 21.5 % multiplied by 100 once too often gives 2150.
        QTest::newRow("body fat of a fraction's hundredfold") << "8000||2150"
                                                              << "skipped_invalid"
                                                              << "体脂肪率 2150 %";
    }
    // Builds the SourceDay by hand, skipping the file readers, and plans it against no stored
    // days. A good day can then only be new, and any other outcome comes from the values.
    void valuesNoPersonHasAreNeverStored() {
        QFETCH(QString, fileDay);
        QFETCH(QString, outcome);
        QFETCH(QString, detail);
        const QStringList f = fileDay.split(u'|');
        imports::SourceRead source;
        // operator[] creates the day, and the reference lets the lines below fill it in place.
        // Values left unset stay empty, which the plan tells apart from zero.
        imports::SourceDay& d = source.days[QDate(2026, 11, 27)];
        if (!f[0].isEmpty()) d.steps = f[0].toLongLong();
        if (!f[1].isEmpty()) d.weightKg = Decimal4::parse(f[1]);
        if (!f[2].isEmpty()) d.bodyFatPercent = Decimal4::parse(f[2]);
        // The file's day, 2026-11-27, lies before the date and time given here, so it is not a day
        // in the future.
        const imports::ImportPlan plan =
            imports::planImport(source, {}, recordingProfile(true), QDate(2026, 12, 1),
                                QDateTime(QDate(2026, 12, 1), QTime(8, 0)), false);
        QCOMPARE(plan.days.size(), std::size_t{1});
        const imports::PlannedDay& planned = plan.days.front();
        QCOMPARE(imports::outcomeKey(planned.outcome), outcome);
        QVERIFY2(planned.detail.contains(detail), qPrintable(planned.detail));
        // The outcome and the write have to agree: a skipped day that still carried a record would
        // be stored whatever the preview said.
        QCOMPARE(planned.write.has_value(), outcome == u"new");
    }

    // A stored day of the current challenge against the file's values for it.
    void fillingNotOverwriting_data() {
        // "-" means no day is stored at all, and NULL in the memo's place stands for a null memo.
        QTest::addColumn<QString>("storedDay");  // steps|weight|memo, "" for an empty value
        // '' in the memo's place is a memo that is present but empty, while nothing there means
        // the file has no memo.
        QTest::addColumn<QString>("fileDay");    // the same; "" for none
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("written");  // steps|weight|memo written, "" for no write
        QTest::addColumn<QString>("detail");   // a part of what the preview shows
        // The write carries the whole record, so the stored 8000 steps have to be copied into it
        // beside the new weight.
        QTest::newRow("an empty weight is filled") << "8000||"
                                                   << "|62|" << false << "changed"
                                                   << "8000|62|"
                                                   << "歩数 8000、体重なし → 歩数 8000、体重 62";
        QTest::newRow("same values") << "8000|62|"
                                     << "8000|62|" << false << "unchanged"
                                     << ""
                                     << "同じ値です";
        QTest::newRow("a different weight is kept") << "8000|62|"
                                                    << "|63|" << false << "kept"
                                                    << ""
                                                    << "既存を保持: 体重 62 (ファイル: 63)";
        // Each value is decided alone: the missing weight is filled with 63, while the stored 8000
        // stands against the file's 9000. One filled value is enough to make the outcome
        // "changed", and the preview still names what was kept.
        QTest::newRow("filled and kept on one day") << "8000||"
                                                    << "9000|63|" << false << "changed"
                                                    << "8000|63|"
                                                    << "(既存を保持: 歩数 8000 (ファイル: 9000))";
        // Overwriting replaces only what the file brings. It has no memo, so 朝 stays in the
        // record.
        QTest::newRow("overwritten") << "8000|62|朝"
                                     << "9000|63|" << true << "changed"
                                     << "9000|63|朝"
                                     << "歩数 8000、体重 62 → 歩数 9000、体重 63";
        QTest::newRow("an empty memo is filled")
            << "8000|62|"
            << "||夜" << false << "changed"
            << "8000|62|夜"
            << "歩数 8000、体重 62、メモなし → 歩数 8000、体重 62、メモ \"夜\"";
        QTest::newRow("an overwritten memo shows")
            << "8000|62|朝"
            << "8000|62|夜" << true << "changed"
            << "8000|62|夜"
            << "歩数 8000、体重 62、メモ \"朝\" → 歩数 8000、体重 62、メモ \"夜\"";
        // A stored NULL memo against the file's empty one: both are no memo.
        QTest::newRow("an empty memo is none") << "8000|62|NULL"
                                               << "8000|62|''" << true << "unchanged"
                                               << ""
                                               << "同じ値です";
        // With no stored day there is nothing to keep or compare, so the file's values are written
        // as they are.
        QTest::newRow("a new day's memo") << "-"
                                          << "8000|62|夜" << false << "new"
                                          << "8000|62|夜"
                                          << "歩数 8000、体重 62、メモ \"夜\"";
        // The file has only a memo here, and a stored memo is protected in the same way as a
        // stored number. With nothing to fill, no write is planned.
        QTest::newRow("a memo is kept") << "8000|62|朝"
                                        << "||夜" << false << "kept"
                                        << ""
                                        << "既存を保持: メモ \"朝\" (ファイル: \"夜\")";
    }
    // Turns the two short texts into a StoredDay and a SourceDay, plans the import and turns the
    // write, if there is one, back into the same form for comparison.
    void fillingNotOverwriting() {
        QFETCH(QString, storedDay);
        QFETCH(QString, fileDay);
        QFETCH(bool, overwrite);
        QFETCH(QString, outcome);
        QFETCH(QString, written);
        QFETCH(QString, detail);
        const QDate day(2026, 11, 27);
        // Keeps "no value" apart from a parsed number: an empty part gives nullopt and never
        // reaches the parser.
        auto decimal = [](const QString& text) {
            return text.isEmpty() ? std::nullopt : Decimal4::parse(text);
        };
        // "-" splits into a single part. That is why the later parts of s are read with value(),
        // which gives an empty string past the end where an index would be out of range.
        const QStringList s = storedDay.split(u'|'), f = fileDay.split(u'|');
        const bool isStored = storedDay != u"-";
        // Also built when nothing is stored, with 0 steps from "-". It does no harm there because
        // the map passed to planImport is then empty.
        const StoredDay old{1, s[0].toLongLong(), decimal(s.value(1)), std::nullopt,
                            s.value(2) == u"NULL" ? QString() : s.value(2)};
        imports::SourceRead source;
        imports::SourceDay& d = source.days[day];
        if (!f[0].isEmpty()) d.steps = f[0].toLongLong();
        d.weightKg = decimal(f[1]);
        // Sets the memo to an empty text, which is different from leaving the optional unset: the
        // plan sees a memo and must still treat it as none.
        if (f[2] == u"''")
            d.memo = QStringLiteral("");
        else if (!f[2].isEmpty())
            d.memo = f[2];
        // The map's key is the day as a number, yyyyMMdd, and has to name the same date as `day`
        // for the plan to match the two.
        const imports::ImportPlan plan = imports::planImport(
            source,
            isStored ? std::map<int, StoredDay>{{20261127, old}} : std::map<int, StoredDay>{},
            recordingProfile(), QDate(2026, 12, 1), QDateTime(QDate(2026, 12, 1), QTime(8, 0)),
            overwrite);
        QCOMPARE(plan.days.size(), std::size_t{1});
        const imports::PlannedDay& planned = plan.days.front();
        QCOMPARE(imports::outcomeKey(planned.outcome), outcome);
        QVERIFY2(planned.detail.contains(detail), qPrintable(planned.detail));
        // Stays empty when nothing is to be written, which is what the rows for "unchanged" and
        // "kept" expect.
        QString wrote;
        if (planned.write) {
            const WalkRecordWrite& r = planned.write->record;
            wrote = QStringLiteral("%1|%2|%3")
                        .arg(r.footstep)
                        .arg(r.weight ? r.weight->toText() : QString(), r.diary);
            // A stored day must be updated and a new one inserted. Mixing them up would add a
            // second row or change none.
            QCOMPARE(planned.write->update, isStored);
        }
        QCOMPARE(wrote, written);
    }

    void decimalsAreScaledExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("factor");
        QTest::addColumn<int>("factorScale");
        // The count is the text times factor / 10^factorScale, in ten-thousandths: 65.4 gives
        // 654000. As -1 marks a refusal, a row can't expect a true result of -1, that is -0.0001.
        QTest::addColumn<qint64>("count");  // -1: refused
        QTest::newRow("kilograms") << "65.4" << qint64{1} << 0 << qint64{654000};
        // 0.215 × 100 = 21.5, which is 215000 ten-thousandths.
        QTest::newRow("a fraction as percent") << "0.215" << qint64{100} << 0 << qint64{215000};
        // 154.3 × 45359237 / 10^8 = 69.98930, so 699893. Integer factors avoid the rounding of a
        // binary float.
        QTest::newRow("pounds") << "154.3" << qint64{45359237} << 8 << qint64{699893};
        QTest::newRow("a float's tail") << "70.30000305175781" << qint64{1} << 0 << qint64{703000};
        // 0.00005 is half a count and goes to the even neighbour 0. The next row, 0.00015, is one
        // and a half and goes to 2. Rounding halves up would give 1 here.
        QTest::newRow("half to even, down") << "0.00005" << qint64{1} << 0 << qint64{0};
        QTest::newRow("half to even, up") << "0.00015" << qint64{1} << 0 << qint64{2};
        QTest::newRow("negative") << "-1.5" << qint64{1} << 0 << qint64{-15000};
        QTest::newRow("an exponent") << "1e5" << qint64{1} << 0 << qint64{-1};
        QTest::newRow("no digits") << "." << qint64{1} << 0 << qint64{-1};
        // Times 10000 this is about 10^21, more than the 9.2 × 10^18 a qint64 can hold, so it must
        // be refused and not wrapped.
        QTest::newRow("beyond the stored range")
            << "99999999999999999" << qint64{1} << 0 << qint64{-1};
    }
    void decimalsAreScaledExactly() {
        QFETCH(QString, text);
        QFETCH(qint64, factor);
        QFETCH(int, factorScale);
        QFETCH(qint64, count);
        // An empty optional is the refusal. Comparing whole optionals below also fails cleanly if
        // a value is missing.
        const auto scaled = imports::scaledCount(text, factor, factorScale);
        if (count == -1)
            QVERIFY(!scaled);
        else
            QCOMPARE(scaled, std::optional<qint64>(count));
    }

    // The plain file and the zip must give the same days, so both rows run the same checks.
    void appleHealthDayByDay_data() {
        QTest::addColumn<bool>("zip");
        QTest::newRow("export.xml") << false;
        QTest::newRow("export.zip") << true;
    }
    void appleHealthDayByDay() {
        QFETCH(bool, zip);
        QTemporaryDir dir;
        // The zip is written only for its own row. `dir` has to outlive the read, because its
        // destructor deletes the files.
        const imports::SourceRead read = imports::readAppleHealth(zip ? zipped(dir) : kExport);
        QCOMPARE(read.days.size(), std::size_t(2));
        const imports::SourceDay& first = read.days.at(QDate(2024, 5, 1));
        // Adding up overlapping sources would give the larger number. The single note checked at
        // the end has to tell the user about this day.
        QCOMPARE(first.steps, std::optional<qint64>(5920));  // the watch's 5,920, not 11,420
        QCOMPARE(first.weightKg->toText(), QStringLiteral("65.4"));  // the later of the day
        QCOMPARE(first.bodyFatPercent->toText(), QStringLiteral("21.5"));
        const imports::SourceDay& second = read.days.at(QDate(2024, 5, 2));
        QCOMPARE(second.steps, std::optional<qint64>(1500));
        QCOMPARE(second.weightKg->toText(), QStringLiteral("69.9893"));  // 154.3 lb
        // A value the export lacks for a day stays empty and is not carried over from the day
        // before.
        QVERIFY(!second.bodyFatPercent);
        QCOMPARE(read.notes.size(), 1);
        QVERIFY2(read.notes[0].contains("Apple Watch") && read.notes[0].contains("2024/05/01"),
                 qPrintable(read.notes[0]));
    }

    // Several sources over the same moments: each moment counted once, by the source the Health
    // app ranks first (typed in, the watch, the phone, then the app added last).
    void appleHealthCountsEachMomentOnce_data() {
        // A bare HH:mm is on 2024-05-01, a leading + puts it on 2024-05-02, and a longer text is a
        // full date and time. The device part may be empty.
        QTest::addColumn<QStringList>("records");  // source|device|start|end|count
        QTest::addColumn<QStringList>("days");     // yyyyMMdd|steps
        // At 09:00 the watch's 3200 wins over the phone's 3000. At 12:00 only the phone has steps,
        // so the day is 3200 + 800 = 4000. Choosing one source for the whole day would lose the
        // 800.
        QTest::newRow("the watch off at noon: the phone's steps of then")
            << QStringList{"iPhone||09:00|09:10|3000", "Apple Watch||09:00|09:10|3200",
                           "iPhone||12:00|12:10|800"}
            << QStringList{"20240501|4000"};
        // The watch covers five of the phone's ten minutes, so half of 600 is left: 1000 + 300 =
        // 1300.
        QTest::newRow("half covered: half the phone's sample")
            << QStringList{"Apple Watch||09:00|09:10|1000", "iPhone||09:05|09:15|600"}
            << QStringList{"20240501|1300"};
        // Ten of the twenty minutes lie on either side of midnight, so 1200 splits into 600 and
        // 600.
        QTest::newRow("over midnight: each day its part")
            << QStringList{"iPhone||23:50|+00:10|1200"}
            << QStringList{"20240501|600", "20240502|600"};
        // The first name contains iPhone and the second names no device at all. Only the device
        // attribute shows that the 2500 are the watch's.
        QTest::newRow("told by the device, whatever the name")
            << QStringList{"太郎のiPhone|model:iPhone|09:00|09:10|3000",
                           "太郎|model:Watch|09:00|09:10|2500"}
            << QStringList{"20240501|2500"};
        // ヘルスケア is the Health app's own name in Japanese, and its 5000 win over the watch for the
        // same hour.
        QTest::newRow("typed in the Health app first")
            << QStringList{"Apple Watch||09:00|10:00|3000", "ヘルスケア||09:00|10:00|5000"}
            << QStringList{"20240501|5000"};
        // This is the largest qint64. The day stays in the result but without steps, which the
        // test shows as -1.
        QTest::newRow("a count no day holds: the day refused, not wrapped")
            << QStringList{"iPhone||09:00|09:10|9223372036854775807"} << QStringList{"20240501|-1"};
        // Walker's first record is later than Pedometer's, so it counts as added last and its 700
        // win on May 1. On April 1 only Pedometer has steps, and they still count.
        QTest::newRow("of other apps, the one added last")
            << QStringList{"Pedometer||2024-04-01 08:00|2024-04-01 08:10|100",
                           "Walker||09:00|09:10|700", "Pedometer||09:00|09:10|900"}
            << QStringList{"20240401|100", "20240501|700"};
    }
    // Writes a small export with one Record per text, reads it as a plain export.xml and compares
    // only the steps of each day.
    void appleHealthCountsEachMomentOnce() {
        QFETCH(QStringList, records);
        QFETCH(QStringList, days);
        QByteArray xml = "<?xml version=\"1.0\"?>\n<HealthData locale=\"ja_JP\">\n";
        auto moment = [](const QString& written) {
            // This has to come before the length check: "+00:10" has six characters and would
            // otherwise be taken for a full date and time.
            if (written.startsWith(u'+')) return "2024-05-02 " + written.mid(1);
            return written.size() > 5 ? written : "2024-05-01 " + written;
        };
        for (const QString& r : records) {
            const QStringList f = r.split(u'|');
            // Seconds and +0900 are added here, so the written times are Tokyo's and fall on the
            // days the rows expect. The device's angle brackets are escaped, since a bare < is not
            // allowed in an XML attribute.
            xml += QStringLiteral(
                       "<Record type=\"HKQuantityTypeIdentifierStepCount\" "
                       "sourceName=\"%1\" %2unit=\"count\" startDate=\"%3:00 +0900\" "
                       "endDate=\"%4:00 +0900\" value=\"%5\"/>\n")
                       .arg(f[0],
                            f[1].isEmpty()
                                ? QString()
                                : QStringLiteral("device=\"&lt;&lt;HKDevice: 0x1&gt;, %1&gt;\" ")
                                      .arg(f[1]),
                            moment(f[2]), moment(f[3]), f[4])
                       .toUtf8();
        }
        xml += "</HealthData>\n";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.xml"));
        QFile file(path);
        // A short write would leave broken XML, and the reader would be blamed for it.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size());
        file.close();
        const imports::SourceRead read = imports::readAppleHealth(path);
        QStringList got;
        for (const auto& [day, d] : read.days)
            got << QStringLiteral("%1|%2").arg(day.toString("yyyyMMdd")).arg(d.steps.value_or(-1));
        QCOMPARE(got, days);
    }

    void csvLinesSplitAsSpreadsheetsWriteThem_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << "a,b,,c" << QStringList{"a", "b", "", "c"};
        QTest::newRow("quoted comma") << "\"8,012\",x" << QStringList{"8,012", "x"};
        QTest::newRow("doubled quote")
            << "\"say \"\"hi\"\", ok\",2" << QStringList{"say \"hi\", ok", "2"};
        // An empty line has one empty field, not zero fields.
        QTest::newRow("empty line") << "" << QStringList{""};
        QTest::newRow("a quote inside an unquoted field is a character")
            << "2024/05/01,said \"hi,3" << QStringList{"2024/05/01", "said \"hi", "3"};
        // After the closing quote the rest is taken as it stands: b is added to a, and the next
        // quote is an ordinary character. The comma still separates, because the field is no
        // longer quoted.
        QTest::newRow("a quote after the closing quote")
            << "\"a\"b\",c" << QStringList{"ab\"", "c"};
    }
    void csvLinesSplitAsSpreadsheetsWriteThem() {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(imports::splitCsvLine(line), fields);
    }

    // Records read in place come out as the splitter reads the text a character at a time,
    // wherever the file's blocks of 64 KiB cut them: plain rows, CR LF, quoted line breaks.
    void csvRecordsAreTheSplittersWhereverBlocksCutThem() {
        // The reference result: RecordSplitter is fed one character at a time, so blocks play no
        // part in it.
        auto bySplitter = [](const QString& text) {
            imports::RecordSplitter splitter;
            QList<QStringList> records;
            // `afterCr` says the last record ended at a CR, and `any` that characters have arrived
            // since. Together they tell a line feed that completes a CR LF from one that ends an
            // empty row.
            bool afterCr = false, any = false;
            for (const QChar c : text) {
                // Skips the line feed of a CR LF, which would otherwise add an empty record.
                // std::exchange clears the flag, so a second line feed counts as a row of its own.
                if (c == u'\n' && std::exchange(afterCr, false) && !any) continue;
                afterCr = false;
                any = true;
                // take() says whether the character ended the record. A line break inside quotes
                // doesn't, so both characters of a quoted CR LF stay in the field.
                if (splitter.take(c)) {
                    afterCr = c == u'\r';
                    records << splitter.finish();
                    any = false;
                }
            }
            // The last row may have no line break. Without this check a text that ends in one
            // would gain an empty record.
            if (any) records << splitter.finish();
            return records;
        };
        // Packs the awkward cases together: CR LF, a quoted line break, doubled quotes, an empty
        // row, a row of commas, a quote inside an unquoted field, a lone CR and a last row without
        // a break.
        const QString tail = QStringLiteral(
            "2026-01-01,00:01,7\r\n\"a\r\nb\",\"c,\"\"d\"\"\",e\r\n\r\n,,\nx\"y,z\rlast,row");
        QTemporaryDir dir;
        const QString path = dir.filePath("cut.csv");
        // The first block ends `cut` characters into the tail, for every cut.
        for (qsizetype cut = 0; cut <= tail.size(); ++cut) {
            // "f," and the line feed take 3 characters, so the tail starts at 65536 - cut. With
            // cut = 5, five of its characters end the first block and the rest open the second.
            // All of it is ASCII, so characters and bytes agree.
            const QString text =
                QStringLiteral("f,") + QString(64 * 1024 - 3 - cut, u'1') + u'\n' + tail;
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(text.toUtf8());
            out.close();
            imports::CsvRecords records(imports::Input::file(path), imports::Encoding::Utf8, u',');
            QList<QStringList> read;
            while (const auto fields = records.next()) read << *fields;
            // Compares the records in order and number, so a row lost, doubled or split at the cut
            // shows up.
            QCOMPARE(read, bySplitter(text));
        }
    }

    // A record of kMaxRowChars characters, its line break counted, is the first one refused.
    void csvRecordsLongestRow_data() {
        QTest::addColumn<QString>("end");
        // Counts the characters before `end`, an opening quote included. With a quoted field,
        // kMaxRowChars - 2 plus the closing quote and the line feed comes to kMaxRowChars, the
        // same total as in the other two rows.
        QTest::addColumn<qsizetype>("longest");
        QTest::newRow("line break") << "\n" << imports::kMaxRowChars - 1;
        QTest::newRow("end of file") << "" << imports::kMaxRowChars;
        QTest::newRow("quoted, line break") << "\"\n" << imports::kMaxRowChars - 2;
    }
    void csvRecordsLongestRow() {
        QFETCH(QString, end);
        QFETCH(qsizetype, longest);
        QTemporaryDir dir;
        const QString path = dir.filePath("long.csv");
        const bool quoted = end.startsWith(u'"');
        // Tries both sides of the limit: the first length must be read and the second, one
        // character more, refused.
        for (const qsizetype length : {longest, longest + 1}) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // For a quoted row the opening quote takes the place of one 7, so the text before
            // `end` keeps the length under test.
            out.write((QString(quoted ? QStringLiteral("\"") : QString()) +
                       QString(length - (quoted ? 1 : 0), u'7') + end)
                          .toUtf8());
            out.close();
            imports::CsvRecords records(imports::Input::file(path), imports::Encoding::Utf8, u',');
            try {
                const auto fields = records.next();
                // Reached only if next() did not throw, so the longer row fails here.
                QVERIFY2(length == longest, "a row one longer was read");
                // The quotes are not part of the field, so a quoted one is shorter by the opening
                // quote.
                QCOMPARE(fields.value().value(0).size(), length - (quoted ? 1 : 0));
            } catch (const AppError& e) {
                // The error is right only for the longer row. On the allowed length its message is
                // printed as the failure.
                QVERIFY2(length == longest + 1, qPrintable(e.message()));
                QVERIFY(e.message().contains(QStringLiteral("長すぎる")));
            }
        }
    }

    // Follows a file in the program's own export layout through inspectCsv and readCsv. Besides
    // steps and weight, the memo and the time of registration must come back.
    void ownExportReadsBack() {
        const QString path = QStringLiteral(ZELTAMORA_TESTS_DIR "/views/export_expected.csv");
        const imports::CsvLayout layout = imports::inspectCsv(imports::Input::file(path));
        // The encoding is found from the file's content; nothing in the call names it.
        QCOMPARE(layout.encoding, imports::Encoding::Cp932);
        QVERIFY(layout.ownExport);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(layout.columns, (imports::CsvColumns{1, 5, 11, 13, 15, 16}));
        const imports::SourceRead read = imports::readCsv(imports::Input::file(path), layout);
        QCOMPARE(read.days.size(), std::size_t(3));
        const imports::SourceDay& first = read.days.at(QDate(2009, 7, 26));
        QCOMPARE(first.steps, std::optional<qint64>(8000));
        QVERIFY(!first.weightKg && !first.bodyFatPercent);
        QCOMPARE(*first.memo, QStringLiteral("朝 散歩"));
        QCOMPARE(*first.registeredAt, QDateTime(QDate(2009, 7, 26), QTime(21, 21, 18)));
        const imports::SourceDay& second = read.days.at(QDate(2009, 7, 27));
        QCOMPARE(second.weightKg->toText(), QStringLiteral("65.5"));
        QCOMPARE(second.bodyFatPercent->toText(), QStringLiteral("20"));
        // The quotes, the comma and the tab inside the memo must not end the field or be lost.
        QCOMPARE(*second.memo, QStringLiteral("say \"hi\", ok\tend"));
        QCOMPARE(*second.registeredAt, QDateTime(QDate(2009, 7, 27), QTime(0, 0)));
        QCOMPARE(read.days.at(QDate(2009, 7, 28)).bodyFatPercent->toText(), QStringLiteral("19.5"));
    }

    // The counterpart of ownExportReadsBack for someone else's spreadsheet: the columns are found
    // by their Japanese headers, and bad, repeated or undated rows are reported, not silently
    // dropped.
    void spreadsheetWithBomAndJapaneseHeaders() {
        const QString path = QStringLiteral(ZELTAMORA_TESTS_DIR "/imports/fixtures/scale.csv");
        const imports::CsvLayout layout = imports::inspectCsv(imports::Input::file(path));
        QCOMPARE(layout.encoding, imports::Encoding::Utf8);
        QVERIFY(!layout.ownExport);
        QCOMPARE(layout.header.first(), QStringLiteral("日付"));  // the BOM is not part of it
        QCOMPARE(layout.columns.date, 0);
        QCOMPARE(layout.columns.steps, 1);
        QCOMPARE(layout.columns.weight, 2);
        QCOMPARE(layout.columns.bodyFat, 3);
        const imports::SourceRead read = imports::readCsv(imports::Input::file(path), layout);
        const imports::SourceDay& first = read.days.at(QDate(2024, 5, 1));  // yyyy/M/d
        QCOMPARE(first.steps, std::optional<qint64>(8012));
        QCOMPARE(first.weightKg->toText(), QStringLiteral("65.4"));
        QCOMPARE(first.bodyFatPercent->toText(), QStringLiteral("21.5"));
        QCOMPARE(first.memo, std::optional<QString>(QStringLiteral("朝")));  // its メモ column
        const imports::SourceDay& second = read.days.at(QDate(2024, 5, 2));  // the later row
        QCOMPARE(second.steps, std::optional<qint64>(9100));
        QCOMPARE(second.weightKg->toText(), QStringLiteral("64.8"));
        // The unreadable cell stays visible in the day's problem, so the user can find it in the
        // file.
        QVERIFY2(read.days.at(QDate(2024, 5, 3)).problem.contains("abc"),
                 qPrintable(read.days.at(QDate(2024, 5, 3)).problem));
        // A row without a date belongs to no day, so it can only be reported through this count.
        QCOMPARE(read.undatedRows.count, 1);
        QCOMPARE(read.replacedRows.count, 1);  // the earlier row of 5/2
        QCOMPARE(read.notes.first(), QStringLiteral("形式: CSV (見出し: 1 行目、区切り: カンマ)"));
    }

    void readingCanBeCancelledAndRefusesOtherFiles() {
        // The progress callback answers false, which asks the reader to stop. It must do so with
        // its own exception, not return the days read so far.
        QVERIFY_THROWS_EXCEPTION(
            imports::Cancelled,
            imports::readAppleHealth(kExport, [](qint64, qint64) { return false; }));
        QTemporaryDir dir;
        QFile other(dir.filePath("other.xml"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // Well-formed XML with a Record element, but its root is not HealthData. It has to be
        // refused as another kind of file, not read as an export with no days.
        other.write("<notes><Record type=\"x\"/></notes>");
        other.close();
        QVERIFY_THROWS_EXCEPTION(AppError, imports::readAppleHealth(other.fileName()));
    }
};

// Supplies main() for this one class. The .moc include after it is needed because a Q_OBJECT class
// is defined in a source file and not in a header.
QTEST_MAIN(TestImports)
#include "test_imports.moc"
