/*
 * Turns the bytes of an ASE or ACO swatch file into colour blocks and writes blocks back in either
 * form. The constructor picks a reader by the file name; the reader checks the header, lets
 * AdobeColorBlock consume the stream one block at a time and passes the colours to take(), which
 * sorts them and counts them in the report. A truncated block ends the reading, because the start
 * of the next one is then unknown. Save() goes through bytes(), which checks the field limits
 * before it writes the first byte.
 */
#include "io/AdobeColor.h"

#include <QIODevice>
#include <QLocale>
#include <algorithm>

#include "platform/Errors.h"
#include "platform/SafeFile.h"

namespace {

QString colourPlace(qint64 number) { return QStringLiteral("colour %1").arg(number); }

}  // namespace

AdobeColor::AdobeColor(const QByteArray& bytes, const QString& fileName) {
  QDataStream stream(bytes);
  stream.setByteOrder(QDataStream::BigEndian);
  // QDataStream otherwise treats a float as eight bytes; the values in an exchange file take four.
  stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
  // Only the last three characters count, in either case, so "Skin.ACO" goes to the swatch reader.
  // Any other name goes to the exchange reader, which tests the signature itself.
  if (fileName.right(3).trimmed().compare(QStringLiteral("aco"), Qt::CaseInsensitive) == 0)
    readSwatchFile(stream);
  else
    readExchangeFile(stream);
}

// The entry counts as found before it is judged, so a colour that fails still shows in the total.
// A valid colour of another model counts as read but goes to `unused`, which keeps ColorBlocks
// purely Lab.
void AdobeColor::take(const AdobeColorBlock& block, qint64 number) {
  ++report.entriesFound;
  if (!block.valid) return report.skip(colourPlace(number), block.problem);
  ++report.entriesRead;
  (block.ColorSpace == AdobeColorBlock::AdobeColorSpaces::Lab ? ColorBlocks : unused).append(block);
}

// "ASEF", major and minor version, block count, then the blocks to the end of the data.
void AdobeColor::readExchangeFile(QDataStream& stream) {
  // The header takes 4 + 2 + 2 + 4 = 12 bytes. peek() leaves the signature in place, hence the
  // skip below.
  if (stream.device()->bytesAvailable() < 12 || stream.device()->peek(4) != "ASEF")
    return report.skip(QStringLiteral("file"), QStringLiteral("It is not a swatch exchange (ASE) file."));
  stream.skipRawData(4);
  qint16 major = 0;
  quint16 minor = 0;
  qint32 blockCount = 0;
  stream >> major >> minor >> blockCount;
  version = major;
  if (version != 1 && version != 2)
    return report.skip(QStringLiteral("file"), QStringLiteral("Its version %1 is not known.").arg(version));

  // `blocks` counts every complete block, for comparison with the header; `colours` counts colour
  // entries only and numbers them in the report.
  qint64 blocks = 0;
  qint64 colours = 0;
  bool truncated = false;
  while (!stream.atEnd()) {
    const AdobeColorBlock block(stream, AdobeFormats::ASE, version);
    if (block.truncated) {
      truncated = true;
      report.skip(QStringLiteral("block %1").arg(blocks + 1), block.problem);
      break;
    }
    ++blocks;
    if (block.isColour) take(block, ++colours);
  }
  // The blocks that the header promises and the data does not hold were offered and not read;
  // a block cut short is one of them.
  const qint64 missing = std::max<qint64>(blockCount - blocks, truncated ? 1 : 0);
  // With 5 blocks promised and the fourth cut short, `blocks` is 3 and 2 are added. With 3
  // promised, 3 read and a fourth cut short, the difference is 0 but the cut block still adds 1.
  report.entriesFound += missing;
  if (missing > 0 && !truncated)
    report.skip(QStringLiteral("file"), QStringLiteral("It ends after %1 of its %2 blocks.").arg(blocks).arg(blockCount));
  valid = missing == 0;
}

// Version 1 records without names; a version-2 section may follow with the same colours named,
// and replaces them.
void AdobeColor::readSwatchFile(QDataStream& stream) {
  qint16 fileVersion = 0;
  quint16 count = 0;
  if (stream.device()->bytesAvailable() < 4)
    return report.skip(QStringLiteral("file"), QStringLiteral("It is too short for a colour swatch (ACO) file."));
  stream >> fileVersion >> count;
  version = fileVersion;
  if (version != 1 && version != 2)
    return report.skip(QStringLiteral("file"),
                       QStringLiteral("Its version %1 is not a colour swatch (ACO) version.").arg(version));
  if (!readSwatchSection(stream, count, version)) return;
  // Fewer than four bytes cannot hold another version and count, so such a tail is ignored.
  if (version == 1 && stream.device()->bytesAvailable() >= 4) {
    qint16 nextVersion = 0;
    stream >> nextVersion >> count;
    if (nextVersion != 2) return report.skip(QStringLiteral("file"), QStringLiteral("Unknown data follows its colours."));
    version = 2;
    ColorBlocks.clear();
    unused.clear();
    // The report starts afresh with the lists; otherwise each colour would be counted once per
    // section.
    report = {};
    if (!readSwatchSection(stream, count, version)) return;
  }
  valid = true;
}

bool AdobeColor::readSwatchSection(QDataStream& stream, int count, int sectionVersion) {
  for (int number = 1; number <= count; ++number) {
    const AdobeColorBlock block(stream, AdobeFormats::ACO, sectionVersion);
    if (block.truncated) {
      // The cut colour and all after it count as found: with 10 promised and the data ending
      // inside colour 4, 7 are added to the 3 already taken.
      report.entriesFound += count - number + 1;
      report.skip(colourPlace(number), QStringLiteral("The file ends after %1 of its %2 colours.").arg(number - 1).arg(count));
      return false;
    }
    take(block, number);
  }
  return true;
}

QByteArray AdobeColor::bytes(AdobeFormats format) const {
  requireFields(format);
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  stream.setByteOrder(QDataStream::BigEndian);
  stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
  if (format == AdobeFormats::ASE) {
    stream.writeRawData("ASEF", 4);
    stream << qint16(1) << quint16(0) << qint32(ColorBlocks.size());
  } else {
    // A colour swatch file is written as a single version-2 section, so the names are kept.
    stream << qint16(2) << quint16(ColorBlocks.size());
  }
  for (const AdobeColorBlock& block : ColorBlocks) block.Write(stream, format);
  return bytes;
}

void AdobeColor::requireFields(AdobeFormats format) const {
  // A swatch colour file counts its colours in 16 bits; a swatch exchange file counts the
  // UTF-16 units of a name, with its terminator, in 16 signed bits.
  constexpr qint64 kMostColours = 65535;
  // With the terminator this makes 32,767, the largest qint16.
  constexpr qint64 kLongestName = 32766;
  if (format == AdobeFormats::ACO && ColorBlocks.size() > kMostColours)
    throw UnsupportedOperationException(
        QStringLiteral("A colour swatch (ACO) file holds at most 65,535 colours; these are %1. Export them in parts.")
            .arg(QLocale(QLocale::English).toString(ColorBlocks.size())));
  if (format != AdobeFormats::ASE) return;
  // The three texts go into one arg() call, so a "%3" inside a colour's name is not taken for a
  // placeholder.
  for (qsizetype i = 0; i < ColorBlocks.size(); ++i)
    if (const QString& name = ColorBlocks[i].Name; name.size() > kLongestName)
      throw UnsupportedOperationException(
          QStringLiteral("The name of colour %1 (\"%2…\") is %3 characters long; a swatch exchange (ASE) file holds "
                         "names of at most 32,766. Shorten the name and export again.")
              .arg(QString::number(i + 1), name.left(40), QLocale(QLocale::English).toString(name.size())));
}

void AdobeColor::Save(const QString& path, AdobeFormats format) const {
  QString reason;
  // bytes() runs before SafeFile::write is entered, so its exception leaves the file at `path`
  // untouched.
  if (!SafeFile::write(path, bytes(format), &reason))
    throw IOException(QStringLiteral("Could not write \"%1\": %2").arg(path, reason));
}
