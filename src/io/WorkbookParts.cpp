#include "io/WorkbookParts.h"

#include <QUrl>
#include <algorithm>

#include "io/ExcelUtilities.h"
#include "io/ZipPackage.h"

namespace ExcelReader {

using namespace ExcelUtilities;

std::unique_ptr<XmlDocument> LoadPart(ZipPackage& package, const QString& name) {
  const std::optional<QByteArray> content = package.read(name);
  if (!content) return nullptr;
  return std::make_unique<XmlDocument>(*content, name);
}

QString ResolveTarget(const QString& sourcePart, const QString& target) {
  const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
  QStringList segments;
  if (!decoded.startsWith(u'/')) {
    segments = sourcePart.split(u'/');
    segments.removeLast();  // the source part's own name
  }
  for (const QString& segment : decoded.split(u'/', Qt::SkipEmptyParts)) {
    if (segment == QLatin1String(".")) continue;
    if (segment == QLatin1String("..")) {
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
  return part.left(slash + 1) + QLatin1String("_rels/") + part.mid(slash + 1) + QLatin1String(".rels");
}

QHash<QString, Relationship> ReadRelationships(ZipPackage& package, const QString& relationshipsPart) {
  QHash<QString, Relationship> relationships;
  if (const auto document = LoadPart(package, relationshipsPart)) {
    for (const XmlElement& element : document->root().children()) {
      const Relationship relationship(element);
      relationships.insert(relationship.Id.toCaseFolded(), relationship);
    }
  }
  return relationships;
}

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
    const double tinted = tint < 0 ? luminance * (1 + tint) : luminance * (1 - tint) + (255 - 255 * (1 - tint));
    return HslToRgb(hue, saturation, tinted / 255);
  }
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
  return true;
}

namespace {

Run readRun(const XmlElement& element, const QList<QColor>& themeColors) {
  Run run;
  run.Text = XmlHelper::NodeValue(XmlHelper::FindNode(element, u"t"));
  const XmlElement* properties = XmlHelper::FindNode(element, u"rPr");
  if (!properties) return run;
  for (const XmlElement& property : properties->children()) {
    if (property.is(u"sz"))
      run.FontSize = Truncated(Number(property.attribute(u"val")));
    else if (property.is(u"color"))
      run.TextColor = ColorFromNode(property, themeColors);
    else if (property.is(u"rFont"))
      run.FontName = property.attribute(u"val");
    else if (property.is(u"b"))
      run.Bold = FlagElementOn(property);
    else if (property.is(u"i"))
      run.Italic = FlagElementOn(property);
  }
  return run;
}

}  // namespace

RichText ReadStringItem(const XmlElement& item, const QList<QColor>& themeColors) {
  RichText result;
  const XmlElement* first = item.firstChild();
  if (!first) return result;  // an empty item is the empty text
  if (first->is(u"t")) {
    result.text = first->text;
    return result;
  }
  result.rich = true;
  for (const XmlElement& child : item.children()) {
    if (!child.is(u"r")) continue;  // phonetic runs and properties
    result.runs.append(readRun(child, themeColors));
    result.text += result.runs.last().Text;
  }
  return result;
}

}  // namespace ExcelReader
