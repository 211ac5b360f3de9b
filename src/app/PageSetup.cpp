/*
 * Converts a page layout to storable text and back. Writing goes from JSON to Base64 to short
 * lines; reading undoes those steps in reverse and returns no layout as soon as a check fails.
 */
#include "app/PageSetup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>

namespace {
constexpr int kLineLength = 76;
}  // namespace

namespace PageSetup {

// The size is in points and does not depend on orientation, which is stored separately: A4 gives
// 595 by 842 even in landscape. Margins stay in the layout's own unit, so that unit is stored with
// them.
QString toPreference(const QPageLayout& layout) {
  const QSizeF size = layout.pageSize().size(QPageSize::Point);
  const QMarginsF margins = layout.margins();
  const QJsonObject json{
      {QStringLiteral("page"), layout.pageSize().key()},
      {QStringLiteral("width"), size.width()},
      {QStringLiteral("height"), size.height()},
      {QStringLiteral("landscape"), layout.orientation() == QPageLayout::Landscape},
      {QStringLiteral("unit"), int(layout.units())},
      {QStringLiteral("margins"), QJsonArray{margins.left(), margins.top(), margins.right(), margins.bottom()}},
  };
  const QString encoded = QString::fromLatin1(QJsonDocument(json).toJson(QJsonDocument::Compact).toBase64());
  QStringList lines;
  // mid() stops at the end of the text, so 200 characters give lines of 76, 76 and 48.
  for (qsizetype start = 0; start < encoded.size(); start += kLineLength) lines.append(encoded.mid(start, kLineLength));
  return lines.join(u'\n');
}

std::optional<QPageLayout> fromPreference(const QString& text) {
  if (text.trimmed().isEmpty()) return std::nullopt;
  QString base64 = text;
  // The strict decoding below fails on any character outside the alphabet, line breaks included.
  base64.remove(u'\n').remove(u'\r');
  const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  // Text that is not a JSON object yields an empty one; width then reads as 0 and unit as -1,
  // which the range check rejects.
  const QJsonObject json = QJsonDocument::fromJson(*decoded).object();
  const QJsonArray margins = json.value(QStringLiteral("margins")).toArray();
  const double width = json.value(QStringLiteral("width")).toDouble();
  const double height = json.value(QStringLiteral("height")).toDouble();
  const int unit = json.value(QStringLiteral("unit")).toInt(-1);
  if (width <= 0 || height <= 0 || margins.size() != 4 || unit < QPageLayout::Millimeter || unit > QPageLayout::Cicero)
    return std::nullopt;
  // Fuzzy matching turns a size close to a standard one back into that standard size.
  const QPageSize size(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::FuzzyMatch);
  QPageLayout layout(size, json.value(QStringLiteral("landscape")).toBool() ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(), QPageLayout::Unit(unit));
  layout.setMode(QPageLayout::FullPageMode);  // margins outside the printable area are still kept
  layout.setMargins(QMarginsF(margins[0].toDouble(), margins[1].toDouble(), margins[2].toDouble(), margins[3].toDouble()));
  // In full page mode the paint area would ignore the margins.
  layout.setMode(QPageLayout::StandardMode);
  if (!layout.isValid()) return std::nullopt;
  return layout;
}

}  // namespace PageSetup
