/*
 * Opens package parts as XML and reads the pieces that several of them share: relationships,
 * colours, flags and rich text. OpenPart yields a stream for parts read piece by piece, and
 * LoadPart builds on it to hold a part as a tree. Elements held and text runs are charged to the
 * caller's CellBudget, which ends the reading with a WorkbookFault once it is passed.
 */
#include "io/WorkbookParts.h"

#include <QLocale>
#include <QUrl>
#include <algorithm>

#include "io/ExcelUtilities.h"
#include "io/IoSettings.h"
#include "io/WorkbookFault.h"
#include "io/ZipPackage.h"

namespace ExcelReader {

using namespace ExcelUtilities;

// Never returns normally. The text starts with the given place, so callers pass a phrase that can
// open a sentence. The number is grouped the English way on any computer, to match the English
// message.
void CellBudget::exceeded(const QString& where) const {
  throw WorkbookFault(QStringLiteral("%1 takes the workbook past %2 cells, the most a workbook may hold here (sheets, "
                                     "rows, columns, merged areas, links, shared texts, text runs and the elements of relationships, styles "
                                     "and names count). Split its data over "
                                     "smaller workbooks, or raise the setting \u201C%3\u201D.")
                          .arg(where, QLocale(QLocale::English).toString(mLimit), QLatin1String(IoSettings::kWorkbookCellLimitSetting)));
}

std::unique_ptr<XmlStream> OpenPart(ZipPackage& package, const QString& name) {
  std::shared_ptr<ZipPackage::Part> part = package.open(name);
  if (!part) return nullptr;
  // The closure shares ownership of the part, which therefore lives as long as the stream that
  // pulls from it.
  return std::make_unique<XmlStream>([part] { return part->next(); }, name);
}

std::unique_ptr<XmlDocument> LoadPart(ZipPackage& package, const QString& name, CellBudget& budget) {
  const std::unique_ptr<XmlStream> stream = OpenPart(package, name);
  // The stream and the captured references end with this call, so the document has to be read
  // completely while it is constructed.
  return stream ? std::make_unique<XmlDocument>(*stream, [&] { budget.take(name, CellBudget::kCellsPerHeldElement); }) : nullptr;
}

QString ResolveTarget(const QString& sourcePart, const QString& target) {
  // Decoding comes before the split, so an encoded ".." or "/" is resolved like a plain one.
  const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
  QStringList segments;
  // A leading slash counts from the package root; any other target starts in the folder of the
  // source part.
  if (!decoded.startsWith(u'/')) {
    segments = sourcePart.split(u'/');
    segments.removeLast();  // the source part's own name
  }
  for (const QString& segment : decoded.split(u'/', Qt::SkipEmptyParts)) {
    if (segment == QLatin1String(".")) continue;
    if (segment == QLatin1String("..")) {
      // From "xl/workbook.xml", "../a.xml" gives "a.xml", but "../../a.xml" climbs above the root
      // and gives an empty text, on which Workbook::Read skips the sheet.
      if (segments.isEmpty()) return {};
      segments.removeLast();
    } else {
      segments.append(segment);
    }
  }
  return segments.join(u'/');
}

QString RelationshipsPartName(const QString& part) {
  const qsizetype slash = part.lastIndexOf(u'/');
  // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash lastIndexOf returns -1,
  // so the folder is empty and the whole name follows "_rels/".
  return part.left(slash + 1) + QLatin1String("_rels/") + part.mid(slash + 1) + QLatin1String(".rels");
}

QHash<QString, Relationship> ReadRelationships(ZipPackage& package, const QString& relationshipsPart, CellBudget& budget) {
  QHash<QString, Relationship> relationships;
  if (const auto document = LoadPart(package, relationshipsPart, budget)) {
    for (const XmlElement& element : document->root().children()) {
      const Relationship relationship(element);
      // Lookups must fold the identifier the same way. Of two that differ only in case, the later
      // replaces the earlier.
      relationships.insert(relationship.Id.toCaseFolded(), relationship);
    }
  }
  return relationships;
}

// The first attribute present decides, in the order theme, rgb, indexed; with none of them the
// colour is black, as it is for a theme position outside the table.
QColor ColorFromNode(const XmlElement& element, const QList<QColor>& themeColors) {
  if (const QString theme = element.attribute(u"theme"); !theme.isEmpty()) {
    const qint64 index = Truncated(Number(theme));
    const QColor colour = index >= 0 && index < themeColors.size() ? themeColors[index] : QColor(Qt::black);
    const QString tintText = element.attribute(u"tint");
    if (tintText.isEmpty()) return colour;
    // The luminance rule of the standard, with the tint held to its range of -1 to 1.
    const double tint = std::clamp(Number(tintText), -1.0, 1.0);
    double hue, saturation, lightness;
    RgbToHsl(colour, hue, saturation, lightness);
    const double luminance = 255 * lightness;
    // A negative tint darkens and a positive one moves toward white: luminance 200 becomes 100 at
    // -0.5 and 100 + 127.5 = 227.5 at 0.5.
    const double tinted = tint < 0 ? luminance * (1 + tint) : luminance * (1 - tint) + (255 - 255 * (1 - tint));
    return HslToRgb(hue, saturation, tinted / 255);
  }
  // The digits are AARRGGBB, while QColor takes alpha last: "FF336699" gives 51, 102, 153 with
  // alpha 255.
  if (const QString rgb = element.attribute(u"rgb"); !rgb.isEmpty())
    return QColor(HexByte(rgb, 2), HexByte(rgb, 4), HexByte(rgb, 6), HexByte(rgb, 0));
  if (const QString indexed = element.attribute(u"indexed"); !indexed.isEmpty())
    return IndexedColor(Truncated(Number(indexed)));
  return QColor(Qt::black);
}

bool FlagElementOn(const XmlElement& element) {
  const QString value = element.attribute(u"val");
  for (const char* off : {"0", "false", "none"})
    if (value.compare(QLatin1String(off), Qt::CaseInsensitive) == 0) return false;
  // An absent "val" ends here too, so the bare element means on.
  return true;
}

namespace {

// The run just started: the text of its first "t" and the properties of its first "rPr".
Run readRun(XmlStream& stream, const QList<QColor>& themeColors) {
  Run run;
  bool text = false, properties = false;
  const int depth = stream.depth();
  while (stream.nextChild(depth)) {
    if (!text && stream.is(u"t")) {
      text = true;
      run.Text = stream.readText();
    } else if (!properties && stream.is(u"rPr")) {
      properties = true;
      // A depth of its own ends the inner loop with the properties, and the outer loop goes on
      // with the run.
      const int propertiesDepth = stream.depth();
      while (stream.nextChild(propertiesDepth)) {
        if (stream.is(u"sz"))
          run.FontSize = Truncated(Number(stream.attribute(u"val")));
        else if (stream.is(u"color"))
          run.TextColor = ColorFromNode(stream.element(), themeColors);
        else if (stream.is(u"rFont"))
          run.FontName = stream.attribute(u"val");
        else if (stream.is(u"b"))
          run.Bold = FlagElementOn(stream.element());
        else if (stream.is(u"i"))
          run.Italic = FlagElementOn(stream.element());
      }
    }
  }
  return run;
}

}  // namespace

RichText ReadStringItem(XmlStream& stream, const QList<QColor>& themeColors, CellBudget& budget, const QString& where) {
  RichText result;
  const int depth = stream.depth();
  // The first child tells a plain item, one "t", from runs.
  if (!stream.nextChild(depth)) return result;  // an empty item is the empty text
  if (stream.is(u"t")) {
    result.text = stream.readText();
    // Moves the stream through the rest of the item without keeping any of it.
    while (stream.nextChild(depth)) {  // phonetic runs and properties
    }
    return result;
  }
  result.rich = true;
  // The stream already stands on the first child, so the body runs before the next step. In a do
  // loop "continue" jumps to the condition, which still advances the stream.
  do {
    if (!stream.is(u"r")) continue;  // phonetic runs and properties
    budget.take(where);
    result.runs.append(readRun(stream, themeColors));
    result.text += result.runs.last().Text;
  } while (stream.nextChild(depth));
  return result;
}

}  // namespace ExcelReader
