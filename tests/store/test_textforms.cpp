/*
 * Checks two conversions to display text that need no database: textOf writes a stored value as
 * its field kind is shown, and errorBoxText finishes an error message. Both are driven by tables,
 * so a new case is just another row.
 */
#include <QTest>

#include "app/prompter.h"
#include "store/textforms.h"

class TestTextForms : public QObject {
    Q_OBJECT
private slots:
    // The kind travels through the table as an int and is cast back to FieldKind in storedValues.
    void storedValues_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << int(FieldKind::Integer) << QVariant(qint64(-42)) << "-42";
        QTest::newRow("integer average cut toward zero") << int(FieldKind::Integer) << QVariant(70.9) << "70";
        // Stored decimals count ten-thousandths: 53600 is 5.36, with trailing zeros dropped.
        QTest::newRow("decimal shortest") << int(FieldKind::Decimal4) << QVariant(qint64(53600)) << "5.36";
        QTest::newRow("decimal whole") << int(FieldKind::Decimal4) << QVariant(qint64(800000)) << "80";
        // An average can fall between two counts. 224912.5 is a tie and goes to the even 224912,
        // while 224913.5 goes up to 224914.
        QTest::newRow("decimal average half to even") << int(FieldKind::Decimal4) << QVariant(224912.5) << "22.4912";
        QTest::newRow("decimal average rounds up") << int(FieldKind::Decimal4) << QVariant(224913.5) << "22.4914";
        // A time of exactly midnight is left out; one second later it is shown.
        QTest::newRow("midnight date-time") << int(FieldKind::DateTime) << QVariant("2009-07-26 00:00:00") << "2009/07/26";
        QTest::newRow("date-time") << int(FieldKind::DateTime) << QVariant("2009-07-26 21:21:18") << "2009/07/26 21:21:18";
        QTest::newRow("early hour has no padding") << int(FieldKind::DateTime) << QVariant("2009-07-26 09:05:01") << "2009/07/26 9:05:01";
        QTest::newRow("one second past midnight") << int(FieldKind::DateTime) << QVariant("2009-07-26 00:00:01") << "2009/07/26 0:00:01";
        QTest::newRow("duration of 45 minutes") << int(FieldKind::Duration) << QVariant(qint64(2700)) << "0:45:00";
        // Hours run on past 24: 93784 = 26*3600 + 3*60 + 4.
        QTest::newRow("duration beyond a day") << int(FieldKind::Duration) << QVariant(qint64(93784)) << "26:03:04";
        QTest::newRow("text") << int(FieldKind::Text) << QVariant("朝 散歩") << "朝 散歩";
        QTest::newRow("no value") << int(FieldKind::Decimal4) << QVariant() << "";
        QTest::newRow("no date") << int(FieldKind::DateTime) << QVariant(QMetaType(QMetaType::QString)) << "";
    }
    void storedValues() {
        QFETCH(int, kind);
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        QCOMPARE(textforms::textOf(static_cast<FieldKind>(kind), stored), text);
    }

    // The point is added only when the last character sorts above it, so a closing parenthesis or
    // a blank is left as it is.
    void errorBoxAppendsFullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("japanese") << "'x' は整数ではありません" << "'x' は整数ではありません.";
        QTest::newRow("ends with point") << "done." << "done.";
        QTest::newRow("ends with blank") << "space " << "space ";
        QTest::newRow("ends with letter") << "abc" << "abc.";
        QTest::newRow("closing parenthesis sorts below the point") << "I/O エラー (5)" << "I/O エラー (5)";
    }
    void errorBoxAppendsFullStop() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(message), shown);
    }
};

// Neither function needs an application object, so none is created.
QTEST_APPLESS_MAIN(TestTextForms)
#include "test_textforms.moc"
