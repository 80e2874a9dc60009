#include <QCoreApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "support/childprocess.h"

// The helper every test that runs the real program goes through: a child must see the value the
// test gives, whatever this process inherited, or those tests check the outer machine instead.
class TestChildProcess : public QObject {
    Q_OBJECT

    static ChildRun printed(const QByteArray& name, const QStringList& environment) {
        return runChild(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--print-variable"), QString::fromLatin1(name)},
                        environment);
    }

  private slots:
    void theTestsValueReplacesTheInheritedOne_data() {
        QTest::addColumn<QByteArray>("name");
        for (const char* name :
             {"TMPDIR", "HOME", "TZ", "LANG", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            QTest::newRow(name) << QByteArray(name);
    }
    void theTestsValueReplacesTheInheritedOne() {
        QFETCH(QByteArray, name);
        const QByteArray before = qgetenv(name.constData());
        const bool had = qEnvironmentVariableIsSet(name.constData());
        qputenv(name.constData(), "outer-value");
        const ChildRun run = printed(name, {QString::fromLatin1(name + "=inner-value")});
        if (had)
            qputenv(name.constData(), before);
        else
            qunsetenv(name.constData());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("inner-value"));
    }

    void whatTheTestLeavesAloneIsInherited() {
        qputenv("ZELTAMORA_PROBE_OUTER", "kept");
        const ChildRun run = printed("ZELTAMORA_PROBE_OUTER", {QStringLiteral("OTHER=1")});
        qunsetenv("ZELTAMORA_PROBE_OUTER");
        QCOMPARE(run.out, QStringLiteral("kept"));
    }

    void aVariableTheEnvironmentLacksIsAdded() {
        qunsetenv("ZELTAMORA_PROBE_NEW");
        QCOMPARE(printed("ZELTAMORA_PROBE_NEW", {QStringLiteral("ZELTAMORA_PROBE_NEW=a=b")}).out,
                 QStringLiteral("a=b"));  // only the first '=' ends the name
    }
};

int main(int argc, char** argv) {
    // Run as its own child: prints a variable as the C library's getenv finds it.
    if (argc == 3 && qstrcmp(argv[1], "--print-variable") == 0) {
        const char* value = std::getenv(argv[2]);
        std::fputs(value ? value : "(unset)", stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestChildProcess test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_childprocess.moc"
