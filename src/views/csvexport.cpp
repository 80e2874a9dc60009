#include "views/csvexport.h"

#include <QFile>
#include <QStringEncoder>
#include <cerrno>
#include <memory>

#include "store/queryresult.h"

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

QByteArray Cp932Writer::encodeLine(const QString& line) {
    QByteArray bytes = encoder_->encode(line);
    if (encoder_->hasError()) {
        // Rare: some character has no code. Encode this line a character at a time; a single
        // character that comes out as the converter's substitute FC FC had none.
        bytes.clear();
        for (qsizetype i = 0; i < line.size(); ++i) {
            const qsizetype length = line[i].isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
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

ExportOutcome exportWalkRecords(QueryResult& history, const QString& path) {
    ExportOutcome outcome;
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        outcome.error = fileErrorMessage(errno != 0 ? errno : EIO);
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
        for (int column = 0; column < history.columnCount(); ++column) texts << history.text(row, column);
        chunk += writer.encodeLine(joinLine(texts));
        if (chunk.size() >= 64 * 1024) {
            if (!write(chunk)) return outcome;
            chunk.clear();
        }
    }
    if (!write(chunk)) return outcome;
    history.last();
    errno = 0;
    if (!file.flush()) {
        outcome.error = fileErrorMessage(errno != 0 ? errno : EIO);
        return outcome;
    }
    file.close();
    outcome.written = true;
    outcome.replacedCharacters = writer.replacedCharacters();
    return outcome;
}

}  // namespace csv
