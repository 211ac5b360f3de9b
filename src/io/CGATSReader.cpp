#include "io/CGATSReader.h"

#include <QStringDecoder>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "io/TextNumbers.h"

namespace {

bool sameText(const QString& left, const QString& right) { return left.compare(right, Qt::CaseInsensitive) == 0; }

// "GS" or "dmax" when a data line begins so: such lines hold grey scales and density maxima,
// not samples. Empty for any other line.
QString notSampleMark(const QString& line) {
  for (const char* mark : {"GS", "dmax"})
    if (line.startsWith(QLatin1String(mark), Qt::CaseInsensitive)) return QLatin1String(mark);
  return {};
}

}  // namespace

CGATSReader::CGATSReader(const QByteArray& bytes, const QString& fileName) {
  readLines(bytes);
  QStringList nameParts = fileName.split(u'.');
  if (nameParts.size() >= 2) nameParts.removeLast();
  Name = nameParts.join(u'.');

  readKeywords();
  MediaType = keyword(QStringLiteral("MEDIA_TYPE")).value_or(QString());
  Manufacturer = keyword(QStringLiteral("MANUFACTURER")).value_or(QString());
  Originator = keyword(QStringLiteral("ORIGINATOR")).value_or(QString());
  Descriptor = keyword(QStringLiteral("FILE_DESCRIPTOR")).value_or(QString());
  if (Descriptor.trimmed().isEmpty()) Descriptor = keyword(QStringLiteral("DESCRIPTOR")).value_or(QString());
  if (const auto rowLength = TextNumbers::strict(keyword(QStringLiteral("LGOROWLENGTH")).value_or(QString())))
    Rows = std::isfinite(*rowLength) && std::fabs(*rowLength) < 1e9 ? qint64(*rowLength) : 0;

  if (readDataFormat()) {
    id = column(QStringLiteral("SAMPLE_ID"));
    if (const qsizetype name = column(QStringLiteral("Sample_Name")); name >= 0) id = name;
    if (const qsizetype location = column(QStringLiteral("SAMPLE_LOC")); location >= 0) id = location;
    CheckForLab();
    checkForSpectral();
    CheckForDevice();
    if (HasLab || hasSpectral || HasDevice)
      readDataBlock();
    else
      report.skip(QStringLiteral("data format"),
                  QStringLiteral("No column holds Lab values, spectra or device values."));
  }
  valid = report.entriesRead > 0;
  lookForDeviceInfo();
  Columns = Rows > 0 ? (IDS.size() + Rows - 1) / Rows : IDS.size();
}

QString CGATSReader::CleanQuotes(const QString& text) {
  QString cleaned = text;
  cleaned.replace(QStringLiteral("\"\""), QStringLiteral("\""));
  while (cleaned.startsWith(u'"')) cleaned.remove(0, 1);
  while (cleaned.endsWith(u'"')) cleaned.chop(1);
  return cleaned;
}

// Fields are separated by runs of blanks and tabs outside double quotes; a quoted field keeps
// its blanks and its quotes.
QStringList CGATSReader::cleanLine(const QString& text) {
  QStringList fields;
  bool quoted = false;
  qsizetype start = -1;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    const QChar c = i < text.size() ? text[i] : QChar(u' ');
    if (c == u'"') quoted = !quoted;
    // A quote left open ends with the line.
    const bool separator = i == text.size() || (!quoted && (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'));
    if (separator && start >= 0) {
      fields.append(text.mid(start, i - start));
      start = -1;
    } else if (!separator && start < 0) {
      start = i;
    }
  }
  return fields;
}

QString CGATSReader::place(const Line& line) { return QStringLiteral("line %1").arg(line.number); }

QString CGATSReader::GetLineWIthString(const QString& text) const {
  for (const Line& line : lines)
    if (line.text.contains(text, Qt::CaseInsensitive)) return line.text;
  return {};
}

bool CGATSReader::references(const QString& text) const {
  return !GetLineWIthString(text.trimmed()).isEmpty();
}

// CR LF, CR and LF all end a line; lines of white space only are dropped. Text that is not
// UTF-8 keeps its ASCII keywords and numbers.
void CGATSReader::readLines(const QByteArray& bytes) {
  const QString text = QString::fromUtf8(bytes);
  qint64 number = 1;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
    const QString line = text.mid(start, i - start);
    if (!line.trimmed().isEmpty()) lines.append({line, number});
    if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
    start = i + 1;
    ++number;
  }
}

// A keyword is the first field of a line outside the data format and data blocks; its value
// is the rest of the line, unquoted. "KEYWORD" lines only declare a name and give no value.
void CGATSReader::readKeywords() {
  bool inFormat = false;
  bool inData = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString trimmed = lines[i].text.trimmed();
    if (sameText(trimmed, QStringLiteral("BEGIN_DATA_FORMAT"))) inFormat = true;
    else if (sameText(trimmed, QStringLiteral("END_DATA_FORMAT"))) inFormat = false;
    else if (sameText(trimmed, QStringLiteral("BEGIN_DATA"))) inData = true;
    else if (sameText(trimmed, QStringLiteral("END_DATA"))) inData = false;
    else if (!inFormat && !inData && !trimmed.startsWith(u'#')) {
      const QStringList fields = cleanLine(trimmed);
      const QString value = trimmed.mid(fields.first().size()).trimmed();
      keywords.append({fields.first(), CleanQuotes(value)});
      headerLineIndexes.append(i);
    }
  }
}

std::optional<QString> CGATSReader::keyword(const QString& name) const {
  for (const Keyword& keyword : keywords)
    if (sameText(keyword.name, name) && !keyword.value.isEmpty()) return keyword.value;
  return std::nullopt;
}

// The column names between BEGIN_DATA_FORMAT and END_DATA_FORMAT; without END_DATA_FORMAT the
// one line after BEGIN_DATA_FORMAT.
bool CGATSReader::readDataFormat() {
  qsizetype begin = -1;
  for (qsizetype i = 0; i < lines.size() && begin < 0; ++i)
    if (sameText(lines[i].text.trimmed(), QStringLiteral("BEGIN_DATA_FORMAT"))) begin = i;
  if (begin < 0) {
    report.skip(QStringLiteral("file"), QStringLiteral("It has no data format (BEGIN_DATA_FORMAT): it is not a CGATS file."));
    return false;
  }
  qsizetype end = begin + 2;
  for (qsizetype i = begin + 1; i < lines.size(); ++i) {
    const QString trimmed = lines[i].text.trimmed();
    if (sameText(trimmed, QStringLiteral("END_DATA_FORMAT"))) {
      end = i;
      break;
    }
    if (sameText(trimmed, QStringLiteral("BEGIN_DATA"))) break;
  }
  for (qsizetype i = begin + 1; i < std::min(end, lines.size()); ++i) Header.append(cleanLine(lines[i].text));
  for (QString& name : Header) name = CleanQuotes(name);
  if (Header.isEmpty()) {
    report.skip(place(lines[begin]), QStringLiteral("The data format names no columns."));
    return false;
  }
  return true;
}

qsizetype CGATSReader::column(const QString& name) const {
  for (qsizetype i = 0; i < Header.size(); ++i)
    if (sameText(Header[i], name)) return i;
  return -1;
}

qsizetype CGATSReader::firstColumn(std::initializer_list<const char*> names) const {
  for (const char* name : names)
    if (const qsizetype found = column(QLatin1String(name)); found >= 0) return found;
  return -1;
}

// BEGIN_DATA and END_DATA are whole lines, blanks around them ignored. Comment lines are not
// samples; the lines of grey scales and density maxima ("GS", "dmax") are offered but not read.
void CGATSReader::readDataBlock() {
  bool inData = false;
  bool sawData = false;
  for (const Line& line : lines) {
    const QString trimmed = line.text.trimmed();
    if (sameText(trimmed, QStringLiteral("BEGIN_DATA"))) {
      inData = sawData = true;
      continue;
    }
    if (sameText(trimmed, QStringLiteral("END_DATA"))) inData = false;
    if (!inData) continue;
    if (trimmed.startsWith(u'#')) continue;
    ++report.entriesFound;
    if (const QString mark = notSampleMark(trimmed); !mark.isEmpty()) {
      report.skip(place(line), QStringLiteral("Its first field begins with \"%1\", which marks grey-scale and "
                                              "density-maximum lines rather than samples, so it is not read.")
                                   .arg(mark));
      continue;
    }
    const QStringList fields = cleanLine(trimmed);
    if (fields.size() != Header.size()) {
      report.skip(place(line), QStringLiteral("It has %1 fields, but the data format names %2 columns.")
                                   .arg(fields.size())
                                   .arg(Header.size()));
      continue;
    }
    const QString sample = id >= 0 ? CleanQuotes(fields[id]) : QString::number(line.number);
    if (const QString problem = ProcessLine(fields); !problem.isEmpty()) {
      report.skip(place(line), problem);
      continue;
    }
    IDS.append(sample);
    if (HasDevice) Recipes.last()->name = sample;
    ++report.entriesRead;
  }
  if (!sawData) report.skip(QStringLiteral("file"), QStringLiteral("It has no data block (BEGIN_DATA)."));
}
