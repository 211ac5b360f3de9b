#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

// Names too long for their place. Names in a list often share their start ("Orange 1495 C",
// "Orange 1505 C"), and what tells them apart is at their end: a name is cut after its first
// letter and keeps as much of its end as fits; the whole name is the row's tooltip.
namespace NameElision {

// The name itself when it fits `width`, else its start, an ellipsis and the longest end that fits.
QString tellApart(const QString& name, const QFontMetricsF& metrics, double width);
// The same in `font`, measured with the widths of the texts kept shaped (a list's rows).
QString tellApart(const QString& name, const QFont& font, double width);

}  // namespace NameElision
