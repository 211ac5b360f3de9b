// Which columns of a CGATS data format hold which kind of colour data.
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

#include "colour/CMLab.h"
#include "io/CGATSReader.h"

namespace {

// Channel lines longer than this are not searched: the patterns are not worth a long scan.
constexpr qsizetype kLongestChannelLine = 1024;

}  // namespace

void CGATSReader::CheckForLab() {
  labColumns[0] = firstColumn({"Lab_L", "LabL", "L", "L*"});
  labColumns[1] = firstColumn({"Lab_A", "LabA", "a", "a*"});
  labColumns[2] = firstColumn({"Lab_B", "LabB", "b", "b*"});
  HasLab = std::all_of(std::begin(labColumns), std::end(labColumns), [](qsizetype c) { return c >= 0; });
}

// Spectral columns are a prefix and a wavelength; the first prefix of the list that names
// any column is the file's. Where the bands lie decides how they become the program's bands.
void CGATSReader::checkForSpectral() {
  static const QRegularExpression spectralName(QStringLiteral("^(SPECTRAL_NM_?|SPECTRAL_|NM_?)(\\d{3,4})$"),
                                               QRegularExpression::CaseInsensitiveOption);
  QList<double> wavelengths;
  for (const char* prefix : {"SPECTRAL_NM", "SPECTRAL_NM_", "SPECTRAL_", "NM_", "NM"}) {
    for (qsizetype i = 0; i < Header.size(); ++i) {
      const QRegularExpressionMatch match = spectralName.match(Header[i]);
      if (!match.hasMatch() || match.captured(1).compare(QLatin1String(prefix), Qt::CaseInsensitive) != 0) continue;
      spectralColumns.append(i);
      wavelengths.append(match.captured(2).toInt());
    }
    if (!spectralColumns.isEmpty()) {
      spectralPrefix = QLatin1String(prefix);
      break;
    }
  }
  reportUnknownSpectralColumns();
  if (spectralColumns.isEmpty()) return;
  spectralBands = BandPlacement::fromWavelengths(wavelengths);
  hasSpectral = spectralBands.usable();
  if (!hasSpectral) report.skip(QStringLiteral("data format"), spectralBands.problem());
}

// Columns that name wavelengths under another prefix (ArgyllCMS writes SPEC_380, ...) are not
// read; the report says so, one line per prefix.
void CGATSReader::reportUnknownSpectralColumns() {
  static const QRegularExpression wavelengthName(QStringLiteral("^([A-Z_]+?)_?(\\d{3})$"),
                                                 QRegularExpression::CaseInsensitiveOption);
  QStringList prefixes;
  QList<QStringList> columnsOf;
  for (qsizetype i = 0; i < Header.size(); ++i) {
    const QRegularExpressionMatch match = wavelengthName.match(Header[i]);
    const int wavelength = match.captured(2).toInt();
    if (!match.hasMatch() || wavelength < 300 || wavelength > 830 || spectralColumns.contains(i)) continue;
    const QString prefix = match.captured(1).toUpper();
    qsizetype group = prefixes.indexOf(prefix);
    if (group < 0) {
      group = prefixes.size();
      prefixes.append(prefix);
      columnsOf.append(QStringList());
    }
    columnsOf[group].append(Header[i]);
  }
  const QString why = QStringLiteral("under a prefix that is not read as a spectrum (SPECTRAL_NM, SPECTRAL_, NM_ and NM are)");
  for (const QStringList& columns : columnsOf)
    report.skip(QStringLiteral("data format"),
                columns.size() == 1
                    ? QStringLiteral("Its column %1 names a wavelength, but %2; it is not read.").arg(columns.first(), why)
                    : QStringLiteral("Its %1 columns %2 to %3 name wavelengths, but %4; they are not read.")
                          .arg(QString::number(columns.size()), columns.first(), columns.last(), why));
}

// Device values are of one kind: full CMYK, else full RGB, else N-colour channels.
void CGATSReader::CheckForDevice() {
  const QList<qsizetype> cmyk = {column(QStringLiteral("CMYK_C")), column(QStringLiteral("CMYK_M")),
                                 column(QStringLiteral("CMYK_Y")), column(QStringLiteral("CMYK_K"))};
  const QList<qsizetype> rgb = {column(QStringLiteral("RGB_R")), column(QStringLiteral("RGB_G")),
                                column(QStringLiteral("RGB_B"))};
  const auto complete = [](const QList<qsizetype>& columns) {
    return std::all_of(columns.begin(), columns.end(), [](qsizetype c) { return c >= 0; });
  };
  if (complete(cmyk)) {
    ColorSpace = QStringLiteral("CMYK");
    deviceColumns = cmyk;
  } else if (complete(rgb)) {
    ColorSpace = QStringLiteral("RGB");
    deviceColumns = rgb;
  } else {
    CheckForNColor();
  }
  HasDevice = !ColorSpace.isEmpty();
}

// Columns named like "6CLR_1": the number after the underscore is the channel. Channels are
// kept in channel order, each read from its own column.
void CGATSReader::CheckForNColor() {
  static const QRegularExpression nColourName(QStringLiteral("^\\d+CLR_(\\d{1,4})$"),
                                              QRegularExpression::CaseInsensitiveOption);
  for (qsizetype i = 0; i < Header.size(); ++i) {
    const QRegularExpressionMatch match = nColourName.match(Header[i]);
    const qint64 number = match.captured(1).toLongLong();
    if (!match.hasMatch() || number <= 0) continue;
    if (std::any_of(channels.begin(), channels.end(), [&](const Channel& c) { return c.number == number; })) {
      report.skip(QStringLiteral("data format"),
                  QStringLiteral("Channel %1 has two columns; the second (%2) is not read.").arg(number).arg(Header[i]));
      continue;
    }
    channels.append({number, i, Header[i]});
  }
  if (channels.isEmpty()) return;
  std::sort(channels.begin(), channels.end(), [](const Channel& l, const Channel& r) { return l.number < r.number; });
  ColorSpace = QStringLiteral("MULTI");
  for (const Channel& channel : channels) deviceColumns.append(channel.column);
  FindChannelNames();
}

// Ink names (and, from the GMGOC originator, full-tone Lab colours) of the N-colour channels,
// from header lines such as: LGOMCCHANNEL2 InkName = 'Orange' LabFullToneColor = '65.2 55.1 70.3'
void CGATSReader::FindChannelNames() {
  const bool withColours = Originator.compare(QStringLiteral("GMGOC"), Qt::CaseInsensitive) == 0;
  static const QRegularExpression withColour(
      QStringLiteral("LGOMCCHANNEL(\\d{1,9})\\s+InkName\\s*=\\s*'([^']+)'\\s+LabFullToneColor\\s*=\\s*'([^']+)'"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression nameOnly(QStringLiteral("LGOMCCHANNEL(\\d{1,9})\\b.*?InkName\\s*=\\s*'(.+)'(?:\\s|$)"),
                                           QRegularExpression::CaseInsensitiveOption);
  qsizetype named = 0;
  for (const qsizetype index : headerLineIndexes) {
    const QString& text = lines[index].text;
    if (text.size() > kLongestChannelLine) continue;
    const QRegularExpressionMatch match = (withColours ? withColour : nameOnly).match(text);
    if (!match.hasMatch()) continue;
    const qint64 number = match.captured(1).toLongLong();
    const QString inkName = match.captured(2).trimmed();
    if (number <= 0 || inkName.isEmpty()) continue;
    if (withColours) {
      const QStringList lab = match.captured(3).trimmed().split(u' ');
      bool okL = false, okA = false, okB = false;
      if (lab.size() == 3) {
        const double L = QLocale().toDouble(lab[0], &okL), a = QLocale().toDouble(lab[1], &okA),
                     b = QLocale().toDouble(lab[2], &okB);
        if (okL && okA && okB) inkColors.append(std::make_shared<CMLab>(L, a, b, QStringLiteral("D50"), QStringLiteral("2")));
      }
    }
    for (Channel& channel : channels)
      if (channel.number == number) channel.name = inkName;
    if (++named >= channels.size()) break;
  }
}
