#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The formats an import reads, named once for every place that lists them: the message for a
// file of none of them, the open dialog's filter and the command line's help.
namespace imports {

struct FormatName {
    const char* name;      // as lists name it, in Japanese where it has a Japanese name
    const char* patterns;  // the file names the open dialog offers for it, space-separated
};

// In the order the README's table gives them.
const std::vector<FormatName>& formatNames();
// "Apple Health (ヘルスケア)、Samsung Health、…": every format's name, joined.
QString formatNameList();
// The open dialog's filter: the record files of every format, then all files.
QString openDialogFilter();

}  // namespace imports
