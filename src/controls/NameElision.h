#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

// Names too long for their place. Names in a list often share their start ("Orange Warm Process
// Coated 1001", "... 1002"), and what tells them apart is at their end: a name keeps that end
// whole (from its first word with a digit, else its last word), with the word before it where
// there is room, as names of one family that differ in the middle mostly differ there, and is
// cut at the end of the start before them ("Orange Warm… Coated 1001", "Orange… Gloss Varnish
// 1001"); where even that cannot fit, it keeps its first letter and as much of its end as fits.
// An address keeps the labels of its host before the domain, which tell two servers of one domain
// apart: its scheme goes first, then the host is cut at its end before the port, down to those
// labels ("press1.exam…:8443", "pressroom-a.north…:8443"), then the port goes, and last those
// labels keep their end ("…a.north…"). The whole name is the row's tooltip.
namespace NameElision {

// The name itself when it fits `width`, else cut as above.
QString tellApart(const QString& name, const QFontMetricsF& metrics, double width);
// The same in `font`, measured with the widths of the texts kept shaped (a list's rows).
QString tellApart(const QString& name, const QFont& font, double width);

}  // namespace NameElision
