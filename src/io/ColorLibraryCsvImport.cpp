#include "io/ColorLibraryCsvImport.h"

#include <QDebug>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <optional>

#include "colour/cmSpectral.h"
#include "platform/T7NExtensions.h"

namespace T7NApp::ToolboxFile {
namespace {

// Positions of the columns a colour is read from, found by their lower-case names in the header.
struct Columns {
  qsizetype colourName = -1;
  qsizetype illuminant = -1;
  qsizetype observer = -1;
  qsizetype mode = -1;
  qsizetype firstReflectance = -1;
  qsizetype lastReflectance = -1;
  qsizetype device = -1;
  qsizetype note = -1;

  // The header's columns, or nothing when one of them is missing. A name that occurs twice
  // counts where it occurs first; names are compared whole, blanks and quotes included.
  static std::optional<Columns> find(const QString& headerLine) {
    const QStringList names = headerLine.toLower().split(u';');
    Columns columns;
    const std::pair<qsizetype*, const char*> wanted[] = {
        {&columns.colourName, "color name"},    {&columns.illuminant, "illuminant"},
        {&columns.observer, "observer"},        {&columns.mode, "measurement mode"},
        {&columns.firstReflectance, "r400 nm"}, {&columns.lastReflectance, "r700 nm"},
        {&columns.device, "vexo device"},       {&columns.note, "note"},
    };
    for (const auto& [position, name] : wanted) {
      *position = names.indexOf(QLatin1String(name));
      if (*position < 0) return std::nullopt;
    }
    return columns;
  }

  qsizetype lastNeeded() const {
    return std::max({colourName, illuminant, observer, mode, firstReflectance, lastReflectance, device, note});
  }
};

// The lines of the normalised text; lines of blanks only are dropped as well.
QStringList nonBlankLines(const QString& text) {
  QStringList lines = T7NExtensions::NormalizeLineEndings(text).split(u'\n', Qt::SkipEmptyParts);
  lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
  return lines;
}

// A reflectance in the user's number format; a field without a number reads as 0. A number
// beyond any double ("1e999") or no finite number at all ("nan", "inf") makes the line unreadable.
double reflectance(const QString& field, const QString& line) {
  bool ok = false;
  const double value = QLocale().toDouble(field.trimmed(), &ok);
  if (!std::isfinite(value))
    throw RuntimeException(QStringLiteral("the reflectance “%1” is no finite number, in the line “%2”").arg(field, line));
  return ok ? value : 0.0;
}

std::shared_ptr<cmSpectral> colourOfLine(const QString& line, const Columns& columns) {
  const QStringList fields = line.split(u';');
  if (fields.size() <= columns.lastNeeded())
    throw OutOfBoundsException(QStringLiteral("the line “%1” has fewer fields than its header").arg(line));
  QList<double> values;
  for (qsizetype i = columns.firstReflectance; i <= columns.lastReflectance; ++i) values << reflectance(fields[i], line);
  auto colour = std::make_shared<cmSpectral>(values, fields[columns.mode]);
  colour->DefaultIll = fields[columns.illuminant];
  colour->DefaultObs = fields[columns.observer];
  colour->DeviceName = T7NExtensions::RemoveQuote(fields[columns.device]);
  colour->name = T7NExtensions::RemoveQuote(fields[columns.colourName]);
  colour->DeviceSN = QStringLiteral("Unknown");
  colour->Comment = T7NExtensions::RemoveQuote(fields[columns.note]);
  return colour;
}

QList<std::shared_ptr<CMColor>> readColours(const QString& text) {
  const QStringList lines = nonBlankLines(text);
  if (lines.size() < 2 || lines.first().trimmed().compare(u"sep=;", Qt::CaseInsensitive) != 0) return {};

  QList<std::shared_ptr<CMColor>> colours;
  std::optional<Columns> columns;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (columns) {
      colours << colourOfLine(line, *columns);
    } else if (line.section(u';', 0, 0).toLower() == u"index") {
      columns = Columns::find(line);
      if (!columns) return {};
    }
  }
  return colours;
}

}  // namespace

QList<std::shared_ptr<CMColor>> Import(const QString& file) {
  QFile input(file);
  if (file.isEmpty() || !input.open(QIODevice::ReadOnly)) return {};
  try {
    QStringDecoder utf8(QStringDecoder::Utf8);  // drops a byte-order mark before "sep=;"
    const QString text = utf8(input.readAll());
    if (input.error() != QFileDevice::NoError) return {};
    return readColours(text);
  } catch (const std::exception& error) {
    // A file is taken whole or not at all; the log says which line stopped it.
    qWarning().noquote() << "The colour file" << file << "was not imported:" << error.what();
    return {};
  }
}

}  // namespace T7NApp::ToolboxFile
