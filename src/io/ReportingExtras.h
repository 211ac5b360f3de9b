#pragma once

#include <QImage>
#include <QList>
#include <QString>

namespace ReportingExtras {

// The pictures of result panels side by side under a title and a subtitle, framed on white:
// 30 + the panels' widths + 10 per panel wide, the first panel's height + 96 high. A blank title
// reads "Untitled Reference". No panels, or a panel without a picture, give no picture.
QImage GetResultImage(const QList<QImage>& panels, const QString& title, const QString& subtitle);

}  // namespace ReportingExtras
