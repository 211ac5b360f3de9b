#include "io/AdobeColor.h"

#include <QIODevice>

#include "platform/Errors.h"
#include "platform/SafeFile.h"

namespace {

QString colourPlace(qint64 number) { return QStringLiteral("colour %1").arg(number); }

}  // namespace

AdobeColor::AdobeColor(const QByteArray& bytes, const QString& fileName) {
  QDataStream stream(bytes);
  stream.setByteOrder(QDataStream::BigEndian);
  stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
  if (fileName.right(3).trimmed().compare(QStringLiteral("aco"), Qt::CaseInsensitive) == 0)
    readSwatchFile(stream);
  else
    readExchangeFile(stream);
}

void AdobeColor::take(const AdobeColorBlock& block, qint64 number) {
  ++report.entriesFound;
  if (!block.valid) return report.skip(colourPlace(number), block.problem);
  ++report.entriesRead;
  (block.ColorSpace == AdobeColorBlock::AdobeColorSpaces::Lab ? ColorBlocks : unused).append(block);
}

// "ASEF", major and minor version, block count, then the blocks to the end of the data.
void AdobeColor::readExchangeFile(QDataStream& stream) {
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

  qint64 blocks = 0;
  qint64 colours = 0;
  while (!stream.atEnd()) {
    const AdobeColorBlock block(stream, AdobeFormats::ASE, version);
    ++blocks;
    if (block.truncated) {
      report.skip(QStringLiteral("block %1").arg(blocks), block.problem);
      ++report.entriesFound;
      return;
    }
    if (block.isColour) take(block, ++colours);
  }
  if (blocks < blockCount) {
    report.skip(QStringLiteral("file"),
                QStringLiteral("It ends after %1 of its %2 blocks.").arg(blocks).arg(blockCount));
    return;
  }
  valid = true;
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
  if (version == 1 && stream.device()->bytesAvailable() >= 4) {
    qint16 nextVersion = 0;
    stream >> nextVersion >> count;
    if (nextVersion != 2) return report.skip(QStringLiteral("file"), QStringLiteral("Unknown data follows its colours."));
    version = 2;
    ColorBlocks.clear();
    unused.clear();
    report = {};
    if (!readSwatchSection(stream, count, version)) return;
  }
  valid = true;
}

bool AdobeColor::readSwatchSection(QDataStream& stream, int count, int sectionVersion) {
  for (int number = 1; number <= count; ++number) {
    const AdobeColorBlock block(stream, AdobeFormats::ACO, sectionVersion);
    if (block.truncated) {
      report.entriesFound += count - number + 1;
      report.skip(colourPlace(number), QStringLiteral("The file ends after %1 of its %2 colours.").arg(number - 1).arg(count));
      return false;
    }
    take(block, number);
  }
  return true;
}

QByteArray AdobeColor::bytes(AdobeFormats format) const {
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  stream.setByteOrder(QDataStream::BigEndian);
  stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
  if (format == AdobeFormats::ASE) {
    stream.writeRawData("ASEF", 4);
    stream << qint16(1) << quint16(0) << qint32(ColorBlocks.size());
  } else {
    stream << qint16(2) << quint16(ColorBlocks.size());
  }
  for (const AdobeColorBlock& block : ColorBlocks) block.Write(stream, format);
  return bytes;
}

void AdobeColor::Save(const QString& path, AdobeFormats format) const {
  QString reason;
  if (!SafeFile::write(path, bytes(format), &reason))
    throw IOException(QStringLiteral("Could not write \"%1\": %2").arg(path, reason));
}
