// The text forms of a results table: tab-separated, comma-separated, and semicolon-separated
// for spreadsheet programs.
#include <QString>

#include "io/Exporter.h"

namespace Exporter {

namespace {

// Lines end in CR LF in every form, as RFC 4180 asks of the comma forms.
const QString kLineEnd = QStringLiteral("\r\n");

using FieldWriter = QString (*)(const QString& text, QChar separator);

// A field that holds the separator, a quote or a line break is quoted, its quotes doubled.
QString quotedField(const QString& text, QChar separator) {
  const bool needsQuotes = text.contains(separator) || text.contains(u'"') || text.contains(u'\r') ||
                           text.contains(u'\n');
  if (!needsQuotes) return text;
  QString doubled = text;
  doubled.replace(u'"', QStringLiteral("\"\""));
  return u'"' + doubled + u'"';
}

// The tab form has no quoting: a tab or line break inside a field would split it, so each
// becomes a blank.
QString tabField(const QString& text, QChar) {
  QString field = text;
  for (QChar& c : field)
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  return field;
}

// Spreadsheet programs read a field that begins with one of these as a formula. A text (a patch
// or colour name from an imported file, a comment) is kept a text by a leading apostrophe, which
// they hide; numbers are written as they are, a negative one included.
QString asText(const Cell& cell) {
  QString text = cell.ToString();
  static const QString formulaStarts = QStringLiteral("=+-@\t\r");
  if (cell.isText() && !text.isEmpty() && formulaStarts.contains(text.front())) text.prepend(u'\'');
  return text;
}

// Each field is appended to the one text as it is made: a 500-patch job is some 50,000 fields,
// and a list of them per line, joined, then a list of lines, joined, copied every field twice.
void appendLine(QString& text, const Row& row, QChar separator, FieldWriter writeField) {
  bool first = true;
  for (const CellRef& cell : row.Cells) {
    if (!first) text += separator;
    first = false;
    if (cell) text += writeField(asText(*cell), separator);
  }
}

QString table(const Row& header, const Rows& rows, QChar separator, FieldWriter writeField) {
  QString text;
  appendLine(text, header, separator, writeField);
  for (const Row& row : rows) {
    text += kLineEnd;
    appendLine(text, row, separator, writeField);
  }
  return text;
}

}  // namespace

QString exportTab(const Row& header, const Rows& rows) { return table(header, rows, u'\t', tabField); }

QString exportCSV(const Row& header, const Rows& rows) { return kLineEnd + table(header, rows, u',', quotedField); }

QString exportExcel(const Row& header, const Rows& rows) {
  return QStringLiteral("sep=;") + kLineEnd + table(header, rows, u';', quotedField);
}

}  // namespace Exporter
