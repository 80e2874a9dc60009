/*
 * Checks how text enters and leaves the program: code page 932 in both directions, stored values
 * turned into display text, ill-formed UTF-16 repaired, and the full stop of the error box. The
 * code page test walks through its cases itself, while the others take theirs from the data
 * function beside them. A field kind crosses the data table as an int and is cast back in the
 * test.
 */
#include <QTest>
#include <cmath>
#include <limits>

#include "core/apperror.h"
#include "core/textforms.h"
#include "platform/codepage.h"
#include "ui/window/prompter.h"

class TestTextForms : public QObject {
    Q_OBJECT
  private slots:
    // Code page 932 as Windows maps it, on every system (ICU on Linux, Windows' own tables
    // there), and a character cut by the end of a block read whole in the next.
    void codePage932BothWays() {
        // These nine characters take 15 bytes: six need two bytes, and the two half-width kana and
        // the blank need one. Windows maps 81 60 to the full-width tilde, where other Shift_JIS
        // tables have the wave dash.
        const QString text = QStringLiteral("髙ｶﾅ～①－ 歩数");
        const QByteArray bytes("\xFB\xFC\xB6\xC5\x81\x60\x87\x40\x81\x7C \x95\xE0\x90\x94");
        codepage::Cp932Encoder encoder;
        QCOMPARE(encoder.encode(text), bytes);
        QVERIFY(!encoder.hasError());
        // Both ends are included, so either block may be empty. A cut at 1 parts FB from FC, and
        // the decoder must keep the first byte until the second call.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            codepage::Decoder decoder(codepage::Code::Cp932);
            QString read = decoder.decode(QByteArrayView(bytes).first(cut));
            read += decoder.decode(QByteArrayView(bytes).sliced(cut));
            QVERIFY2(read == text && !decoder.hasError(), qPrintable(QString::number(cut)));
        }
        // A fresh encoder, so the flag can come from this one character, which code page 932 does
        // not have.
        codepage::Cp932Encoder lacking;
        lacking.encode(QStringLiteral("😀"));
        QVERIFY(lacking.hasError());
    }
    void storedValues_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << int(FieldKind::Integer) << QVariant(qint64(-42)) << "-42";
        QTest::newRow("integer average cut toward zero")
            << int(FieldKind::Integer) << QVariant(70.9) << "70";
        QTest::newRow("decimal shortest")
            << int(FieldKind::Decimal4) << QVariant(qint64(53600)) << "5.36";
        QTest::newRow("decimal whole")
            << int(FieldKind::Decimal4) << QVariant(qint64(800000)) << "80";
        // An average of counts may fall between two of them: 224912.5 goes to the even 224912, and
        // 224913.5 to the even 224914.
        QTest::newRow("decimal average half to even")
            << int(FieldKind::Decimal4) << QVariant(224912.5) << "22.4912";
        QTest::newRow("decimal average rounds up")
            << int(FieldKind::Decimal4) << QVariant(224913.5) << "22.4914";
        // A time of exactly midnight is left out, while one second later the time is shown.
        QTest::newRow("midnight date-time")
            << int(FieldKind::DateTime) << QVariant("2009-07-26 00:00:00") << "2009/07/26";
        QTest::newRow("date-time")
            << int(FieldKind::DateTime) << QVariant("2009-07-26 21:21:18") << "2009/07/26 21:21:18";
        QTest::newRow("early hour has no padding")
            << int(FieldKind::DateTime) << QVariant("2009-07-26 09:05:01") << "2009/07/26 9:05:01";
        QTest::newRow("one second past midnight")
            << int(FieldKind::DateTime) << QVariant("2009-07-26 00:00:01") << "2009/07/26 0:00:01";
        QTest::newRow("duration of 45 minutes")
            << int(FieldKind::Duration) << QVariant(qint64(2700)) << "0:45:00";
        // 93784 seconds are 26 hours, 3 minutes and 4 seconds. The hours run on past 24 instead of
        // turning into days.
        QTest::newRow("duration beyond a day")
            << int(FieldKind::Duration) << QVariant(qint64(93784)) << "26:03:04";
        QTest::newRow("text") << int(FieldKind::Text) << QVariant("朝 散歩") << "朝 散歩";
        QTest::newRow("no value") << int(FieldKind::Decimal4) << QVariant() << "";
        QTest::newRow("no date") << int(FieldKind::DateTime)
                                 << QVariant(QMetaType(QMetaType::QString)) << "";
        // The magnitude of this value does not fit a signed 64-bit integer, so the sign cannot be
        // dropped by negating it first.
        QTest::newRow("most negative duration")
            << int(FieldKind::Duration) << QVariant(std::numeric_limits<qint64>::min())
            << "-2562047788015215:30:08";
    }
    void storedValues() {
        QFETCH(int, kind);
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        QCOMPARE(textforms::textOf(static_cast<FieldKind>(kind), stored), text);
    }

    // Stored by another program: no entry makes them, and they must not convert undefined.
    void realsBeyondTheCountAreDamaged_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("stored");
        QTest::newRow("decimal 1e300") << int(FieldKind::Decimal4) << 1e300;
        // This is the next double below -2^63, which itself would still fit.
        QTest::newRow("decimal -2^63 - 2^11") << int(FieldKind::Decimal4) << -9223372036854777856.0;
        // 2^63 is one more than the largest qint64, yet that maximum rounds to this same double,
        // so a plain greater-than test against it would let the value through.
        QTest::newRow("integer 2^63") << int(FieldKind::Integer) << 9223372036854775808.0;
        // NaN compares false with any bound, so a range check has to be worded to refuse it.
        QTest::newRow("not a number") << int(FieldKind::Integer) << std::nan("");
    }
    void realsBeyondTheCountAreDamaged() {
        QFETCH(int, kind);
        QFETCH(double, stored);
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 textforms::textOf(static_cast<FieldKind>(kind), QVariant(stored)));
    }

    void wellFormedReplacesOneForOne_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QChar high(0xD83D), low(0xDE00);
        // Strings are built from single units because a literal cannot spell half of a surrogate
        // pair.
        auto units = [](std::initializer_list<QChar> chars) {
            return QString(chars.begin(), qsizetype(chars.size()));
        };
        QTest::newRow("pair kept") << units({high, low}) << units({high, low});
        QTest::newRow("lone high before a letter")
            << units({QChar('a'), high, QChar('b')}) << "a\uFFFDb";
        QTest::newRow("lone low") << units({low, QChar('b')}) << "\uFFFDb";
        // The first high unit stands alone and is replaced, and the second still pairs with the
        // low one.
        QTest::newRow("two highs then low")
            << units({high, high, low}) << units({QChar(0xFFFD), high, low});
        QTest::newRow("high at the end") << units({QChar('a'), high}) << "a\uFFFD";
        // U+1FFFF takes two UTF-16 units and so becomes two replacement characters, which keeps
        // the length and every later position unchanged.
        QTest::newRow("non-characters")
            << QStringLiteral("\uFFFE\uFDD0x\U0001FFFF") << "\uFFFD\uFFFDx\uFFFD\uFFFD";
        QTest::newRow("ordinary text") << "朝の散歩 ①～"
                                       << "朝の散歩 ①～";
    }
    void wellFormedReplacesOneForOne() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(textforms::wellFormed(text), expected);
    }

    // The rows show the rule: a point is added when the last character sorts after it. The blank
    // (U+0020) and the closing parenthesis (U+0029) sort before the point (U+002E), so they get
    // none.
    void errorBoxAppendsFullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("japanese") << "'x' は整数ではありません"
                                  << "'x' は整数ではありません.";
        QTest::newRow("ends with point") << "done."
                                         << "done.";
        QTest::newRow("ends with blank") << "space "
                                         << "space ";
        QTest::newRow("ends with letter") << "abc"
                                          << "abc.";
        QTest::newRow("closing parenthesis sorts below the point") << "I/O エラー (5)"
                                                                   << "I/O エラー (5)";
    }
    void errorBoxAppendsFullStop() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(message), shown);
    }
};

QTEST_APPLESS_MAIN(TestTextForms)
#include "test_textforms.moc"
