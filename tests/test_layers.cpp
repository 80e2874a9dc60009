// The layers' arrows, read from the sources: a file of a folder includes only what its layer may
// use. A new file is covered as soon as it exists.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

class TestLayers : public QObject {
    Q_OBJECT
  private slots:
    void includesFollowTheArrows() {
        // A key is the folder of the file that includes, its value the folders it may name. Each
        // row lists its own key, because an include from the same folder is matched like the
        // others. A new folder under src needs a row here before the test passes again.
        const QMap<QString, QStringList> allowed = {
            {"core", {"core"}},
            {"platform", {"platform"}},
            {"store", {"core", "platform", "store"}},
            {"walk", {"core", "walk"}},
            {"imports", {"core", "platform", "store", "walk", "imports"}},
            {"views", {"core", "platform", "store", "views"}},
            {"models", {"core", "store", "walk", "models"}},
            {"commands", {"core", "store", "walk", "commands"}},
            {"ui",
             {"core", "platform", "store", "walk", "imports", "views", "models", "commands", "ui"}},
            {"app",
             {"core", "platform", "store", "walk", "imports", "views", "models", "commands", "ui",
              "app"}},
        };
        const QString root = QStringLiteral(ZELTAMORA_SOURCE_DIR "/src");
        // (An ordinary string: moc does not read raw strings.)
        const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^/\"]+)/"));
        QStringList broken;
        int files = 0;
        for (QDirIterator it(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            // "store/recordstore.h" gives "store". A file lying directly in src gives its own file
            // name, which is no key, so the next check stops the test.
            const QString layer = QDir(root).relativeFilePath(path).section('/', 0, 0);
            QVERIFY2(allowed.contains(layer), qPrintable("a folder outside the layers: " + layer));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
            int line = 0;
            while (!file.atEnd()) {
                ++line;
                const auto match = include.match(QString::fromUtf8(file.readLine()));
                // Angle-bracket includes and quoted names without a slash do not match, so they
                // pass unexamined. The violations are gathered rather than failing at once, so one
                // run names them all.
                if (match.hasMatch() && !allowed[layer].contains(match.captured(1)))
                    broken << QStringLiteral("%1:%2 includes %3/")
                                  .arg(QDir(root).relativeFilePath(path))
                                  .arg(line)
                                  .arg(match.captured(1));
            }
            ++files;
        }
        // A wrong root makes the iterator yield nothing and leaves the list of violations empty;
        // this minimum keeps such a run from passing.
        QVERIFY(files > 40);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));
    }
};

QTEST_APPLESS_MAIN(TestLayers)
#include "test_layers.moc"
