#include "views/csvexport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "store/queryresult.h"
#include "store/textforms.h"

namespace csv {

QString joinLine(const QStringList& texts) {
    QString line;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0) line += u',';
        const QString& text = texts[i];
        bool quote = false;
        for (const QChar c : text) {
            if (c.unicode() <= 32 || c == u'"' || c == u',') {
                quote = true;
                break;
            }
        }
        if (quote) {
            QString inner = text;
            inner.replace(u'"', QStringLiteral("\"\""));
            line += u'"' + inner + u'"';
        } else {
            line += text;
        }
    }
    return line;
}

namespace {
std::unique_ptr<QStringEncoder> makeEncoder() {
    // ICU's windows-31j is code page 932 with the Windows mapping ("～" is 81 60).
    return std::make_unique<QStringEncoder>("windows-31j");
}
}  // namespace

Cp932Writer::Cp932Writer() : encoder_(makeEncoder()) {}
Cp932Writer::~Cp932Writer() = default;

namespace {
// Characters the JIS table and Windows' own table of code page 932 give different code points
// for: Windows writes these bytes for either, so the export does too.
constexpr std::pair<char16_t, char16_t> kWindowsSame[] = {
    {0x2212, 0xFF0D},  // − minus sign as the full-width hyphen-minus, 81 7C
    {0x2016, 0x2225},  // ‖ double vertical line as the parallel sign, 81 61
    {0x00AC, 0xFFE2},  // ¬ not sign, 81 CA
    {0x00A2, 0xFFE0},  // ¢ cent sign, 81 91
    {0x00A3, 0xFFE1},  // £ pound sign, 81 92
    {0x2014, 0x2015},  // — em dash as the horizontal bar, 81 5C
    {0x301C, 0xFF5E},  // 〜 wave dash as the full-width tilde, 81 60
};

QString asWindowsWrites(QString text) {
    for (QChar& c : text)
        for (const auto& [jis, windows] : kWindowsSame)
            if (c.unicode() == jis) c = QChar(windows);
    return text;
}
}  // namespace

QByteArray Cp932Writer::encodeLine(const QString& text) {
    // A lone surrogate would take its neighbour; JIS forms are written as Windows writes them.
    const QString line = asWindowsWrites(textforms::wellFormed(text));
    QByteArray bytes = encoder_->encode(line);
    if (encoder_->hasError()) {
        // Rare: some character has no code. Encode this line a character at a time; a single
        // character that comes out as the converter's substitute FC FC had none.
        bytes.clear();
        for (qsizetype i = 0; i < line.size(); ++i) {
            const qsizetype length =
                line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()
                    ? 2
                    : 1;
            const auto single = makeEncoder();
            QByteArray one = single->encode(QStringView(line).mid(i, length));
            if (single->hasError()) {
                one = QByteArrayLiteral("?");
                ++replaced_;
            }
            bytes += one;
            i += length - 1;
        }
        encoder_ = makeEncoder();  // its error flag stays set
    }
    bytes += "\r\n";
    return bytes;
}

QString fileErrorMessage(int systemError) {
    switch (systemError) {
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("ファイル名の指定が間違っています");  // the folder is missing
        case EMFILE:
        case ENFILE:
            return QStringLiteral("オープンしたファイルが多すぎます");
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return QStringLiteral("ファイルへのアクセスが拒否されました");
        case ENOSPC:
            return QStringLiteral("I/O エラー (112)");  // disk full, as Windows numbers it
        case ENAMETOOLONG:
        case EINVAL:
            return QStringLiteral("I/O エラー (123)");  // invalid name
        default:
            return QStringLiteral("I/O エラー (%1)").arg(systemError);
    }
}

namespace {
std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// The path a link leads to, followed to its end; the path itself otherwise.
QString followed(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

bool sameFile(const QString& a, const QString& b) {
    std::error_code error;
    if (std::filesystem::equivalent(fsPath(a), fsPath(b), error)) return true;  // hard links too
    // A file that does not exist yet is the same when its folder and name are.
    const QFileInfo fa(followed(a));
    const QFileInfo fb(followed(b));
    const QString folderA = QFileInfo(fa.absolutePath()).canonicalFilePath();
    return !folderA.isEmpty() && folderA == QFileInfo(fb.absolutePath()).canonicalFilePath() &&
           fa.fileName().compare(fb.fileName(), Qt::CaseInsensitive) == 0;
}
}  // namespace

std::optional<QString> exportTargetProblem(const QString& path, const QStringList& programFiles) {
    for (const QString& own : programFiles) {
        if (sameFile(path, own))
            return QStringLiteral(
                       "\"%1\" はこのプログラムが使っているファイルのため、出力先にできません。"
                       "別のファイル名を指定してください")
                .arg(QDir::toNativeSeparators(path));
    }
    std::error_code error;
    const auto status = std::filesystem::status(fsPath(path), error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status))
        return QStringLiteral("\"%1\" は通常のファイルではないため、出力先にできません")
            .arg(QDir::toNativeSeparators(path));
    return std::nullopt;
}

ExportOutcome exportWalkRecords(QueryResult& history, const QString& path) {
    ExportOutcome outcome;
    QSaveFile file(path);
    errno = 0;
    if (QFileInfo(path).isDir() || !file.open(QIODevice::WriteOnly)) {
        outcome.error = fileErrorMessage(QFileInfo(path).isDir() ? EISDIR
                                         : errno != 0            ? errno
                                                                 : EIO);
        return outcome;
    }
    Cp932Writer writer;
    auto write = [&](const QByteArray& bytes) {
        errno = 0;
        if (file.write(bytes) != bytes.size()) {
            outcome.error = fileErrorMessage(errno != 0 ? errno : EIO);
            return false;
        }
        return true;
    };
    if (!write(writer.encodeLine(kHeader))) return outcome;
    // Rows are read by position; the grid's highlight moves once, to the last row, at the end.
    const int rows = history.rowCount();
    QStringList texts;
    QByteArray chunk;
    for (int row = 0; row < rows; ++row) {
        texts.clear();
        for (int column = 0; column < history.columnCount(); ++column)
            texts << history.text(row, column);
        chunk += writer.encodeLine(joinLine(texts));
        if (chunk.size() >= 64 * 1024) {
            if (!write(chunk)) return outcome;
            chunk.clear();
        }
    }
    if (!write(chunk)) return outcome;
    history.last();
    errno = 0;
    if (!file.commit()) {  // flushed, synced, then renamed over the target
        outcome.error = fileErrorMessage(errno != 0 ? errno : EIO);
        return outcome;
    }
    outcome.written = true;
    outcome.replacedCharacters = writer.replacedCharacters();
    return outcome;
}

}  // namespace csv
