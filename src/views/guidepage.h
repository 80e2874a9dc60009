#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QLabel;
class QWidget;

// Builds the user guide's texts on the page, in a scroll area filling it, and the home-page link
// Label112, shown with the page (it is built when first shown). Under the guide's first screen,
// a section for each page and output beyond it. A click on the
// link hands the address to open (http and https only) and turns the link purple. An empty
// address leaves the link empty and out of the tab order.
// importFormats: the formats an import reads, as their list names them.
QLabel* buildGuidePage(QWidget* tab, const QString& homePage, const QString& importFormats,
                       std::function<void(const QUrl&)> open);
