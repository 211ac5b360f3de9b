/*
 * Reads one block of an ASE file or one record of an ACO file from a stream, and writes a block as
 * a Lab colour in either form. Both readers bring the stored numbers to common scales: RGB to
 * 0–255, Lab lightness, CMYK and Gray to 0–100, with a and b as they are. They keep two kinds of
 * failure apart: `truncated` means the stream cannot be read further, while a colour that merely
 * cannot be used leaves the stream at the start of the next one, so the caller can go on.
 */
#include "io/AdobeColorBlock.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cmath>

namespace {

constexpr quint16 kColourEntry = 0x0001;
constexpr int kRecordBytes = 10;  // colour space id and four words

qint64 bytesLeft(const QDataStream& stream) { return stream.device()->bytesAvailable(); }

// UTF-16BE code units; surrogate pairs stay pairs, and a leading U+FEFF is part of the name.
QString fromUtf16BE(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(bytes);
}

// No byte order mark is added, so the result holds exactly two bytes per UTF-16 unit; Write()
// derives its name length from that.
QByteArray toUtf16BE(const QString& text) {
  QStringEncoder encoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::Stateless);
  return encoder.encode(text);
}

// Takes four bytes only on a stream set to single precision, which the size check in
// readExchangeColour relies on.
float readFloat(QDataStream& stream) {
  float value = 0;
  stream >> value;
  return value;
}

}  // namespace

AdobeColorBlock::AdobeColorBlock(QDataStream& stream, AdobeFormats format, int version) {
  // Assumed good until a reader finds otherwise. `version` matters to swatch records only.
  valid = true;
  if (format == AdobeFormats::ASE)
    readExchangeBlock(stream);
  else
    readSwatchRecord(stream, version);
}

// Block type (16 bits), length of the rest (32 bits), the rest. Only colour entries are read;
// every other block is passed over whole.
void AdobeColorBlock::readExchangeBlock(QDataStream& stream) {
  if (bytesLeft(stream) < 6) {
    truncated = true;
    return fail(QStringLiteral("The file ends inside a block."));
  }
  quint16 type = 0;
  qint32 length = 0;
  stream >> type >> length;
  // Checked before the buffer is allocated, so a damaged length can neither be negative nor ask
  // for more memory than the file has bytes.
  if (length < 0 || length > bytesLeft(stream)) {
    truncated = true;
    return fail(QStringLiteral("The block claims %1 bytes, but only %2 are left in the file.")
                    .arg(length)
                    .arg(bytesLeft(stream)));
  }
  // The whole body is taken out of the file's stream first. Whatever is wrong inside a colour
  // entry, the next block is then read from its proper start.
  QByteArray body(length, Qt::Uninitialized);
  stream.readRawData(body.data(), length);
  if (type != kColourEntry) {
    // Not a failure: no problem is recorded, and `isColour` tells the caller to count the block
    // but not to take it as a colour.
    isColour = false;
    valid = false;
    return;
  }
  // A new stream does not inherit the settings of the file's stream, so both are set again.
  QDataStream bodyStream(body);
  bodyStream.setByteOrder(QDataStream::BigEndian);
  bodyStream.setFloatingPointPrecision(QDataStream::SinglePrecision);
  readExchangeColour(bodyStream, length);
}

void AdobeColorBlock::readExchangeColour(QDataStream& body, qint64 bodyLength) {
  if (bodyLength < 2) return fail(QStringLiteral("The colour entry is empty."));
  qint16 nameUnits = 0;
  body >> nameUnits;
  // A count of zero or less means no name. The count includes the terminator: "Red" is stored as 4
  // units, 8 bytes, and the zero character is removed after decoding.
  if (nameUnits > 0) {
    if (2 * qint64(nameUnits) > bytesLeft(body)) return fail(QStringLiteral("Its name runs beyond the colour entry."));
    QByteArray name(2 * nameUnits, Qt::Uninitialized);
    body.readRawData(name.data(), name.size());
    Name = fromUtf16BE(name).remove(QChar(u'\0'));
  }
  if (bytesLeft(body) < 4) return fail(QStringLiteral("The colour entry ends before its colour model."));
  QByteArray model(4, Qt::Uninitialized);
  body.readRawData(model.data(), 4);

  struct Model {
    const char* code;
    AdobeColorSpaces space;
    int components;
  };
  // The codes are four bytes long, so the space after RGB and LAB is part of the match; upper and
  // lower case are equal.
  static constexpr Model models[] = {{"RGB ", AdobeColorSpaces::RGB, 3},
                                     {"LAB ", AdobeColorSpaces::Lab, 3},
                                     {"CMYK", AdobeColorSpaces::CMYK, 4},
                                     {"GRAY", AdobeColorSpaces::Gray, 1}};
  const Model* found = nullptr;
  for (const Model& candidate : models)
    if (model.compare(candidate.code, Qt::CaseInsensitive) == 0) found = &candidate;
  if (!found)
    return fail(QStringLiteral("Its colour model \"%1\" is not one of RGB, LAB, CMYK and Gray.")
                    .arg(QString::fromLatin1(model)));
  if (bytesLeft(body) < 4 * found->components) return fail(QStringLiteral("The colour entry ends inside its values."));

  double components[4] = {};
  for (int i = 0; i < found->components; ++i) {
    components[i] = readFloat(body);
    // Infinity and NaN are both refused here, before ColorSpace or `values` is set.
    if (!std::isfinite(components[i])) return fail(QStringLiteral("One of its values is not a number."));
  }
  ColorSpace = found->space;
  // Lightness is stored as a fraction, a and b directly: 0.62, -10, 25 becomes 62, -10, 25. An RGB
  // component of 0.5 becomes 127.5. Nothing is clamped, so values outside the usual range are
  // kept.
  switch (ColorSpace) {
    case AdobeColorSpaces::RGB: values = {components[0] * 255, components[1] * 255, components[2] * 255, 0}; break;
    case AdobeColorSpaces::Lab: values = {components[0] * 100, components[1], components[2], 0}; break;
    case AdobeColorSpaces::CMYK:
      values = {components[0] * 100, components[1] * 100, components[2] * 100, components[3] * 100};
      break;
    default: values = {components[0] * 100, 0, 0, 0}; break;
  }
  // The colour type (global, spot, normal) that follows plays no part.
}

// Colour space id and four words; in version 2 a name follows: its length in UTF-16 code units
// with the terminator (32 bits), then the code units.
void AdobeColorBlock::readSwatchRecord(QDataStream& stream, int version) {
  if (bytesLeft(stream) < kRecordBytes) {
    truncated = true;
    return fail(QStringLiteral("The file ends inside a colour."));
  }
  qint16 space = 0;
  quint16 words[4] = {};
  // All four words are present whatever the colour space, so they are always read.
  stream >> space >> words[0] >> words[1] >> words[2] >> words[3];
  if (version == 2) {
    qint32 nameUnits = 0;
    // A missing length becomes -1 and so ends in the same failure as a negative or overlong one.
    // The product is formed in 64 bits because a large count times two would overflow 32.
    if (bytesLeft(stream) >= 4) stream >> nameUnits;
    else nameUnits = -1;
    if (nameUnits < 0 || 2 * qint64(nameUnits) > bytesLeft(stream)) {
      truncated = true;
      return fail(QStringLiteral("The file ends inside the colour's name."));
    }
    QByteArray name(2 * nameUnits, Qt::Uninitialized);
    stream.readRawData(name.data(), name.size());
    Name = fromUtf16BE(name);
    // Only one terminator is dropped; a name stored without one stays whole.
    if (Name.endsWith(QChar(u'\0'))) Name.chop(1);
  }

  // Reads the same 16 bits as a signed number: 64536 becomes -1000, which is -10.00 for a Lab a or
  // b.
  const auto signedWord = [&](int i) { return double(qint16(words[i])); };
  switch (space) {
    case 0:
      ColorSpace = AdobeColorSpaces::RGB;
      // 65535 / 257 is exactly 255, so the full 16-bit range maps onto 0–255.
      values = {words[0] / 257.0, words[1] / 257.0, words[2] / 257.0, 0};
      break;
    case 2:
      ColorSpace = AdobeColorSpaces::CMYK;
      values = {words[0] / 655.35, words[1] / 655.35, words[2] / 655.35, words[3] / 655.35};
      break;
    case 7:
      ColorSpace = AdobeColorSpaces::Lab;
      values = {words[0] / 100.0, signedWord(1) / 100.0, signedWord(2) / 100.0, 0};
      break;
    case 8:
      ColorSpace = AdobeColorSpaces::Gray;
      values = {signedWord(0) / 100.0, 0, 0, 0};
      break;
    default:
      // The name has been consumed by now, so an unknown colour space costs this one colour and
      // the next record is still read correctly.
      return fail(QStringLiteral("Its colour space %1 is not read; RGB, CMYK, Lab and Gray are.").arg(space));
  }
}

// Writes `values` as Lab without looking at ColorSpace. For ASE the name may have at most 32,766
// units, which AdobeColor::requireFields ensures before calling.
void AdobeColorBlock::Write(QDataStream& stream, AdobeFormats format) const {
  const QByteArray name = toUtf16BE(Name);
  const auto units = qint32(name.size() / 2);
  if (format == AdobeFormats::ASE) {
    // The fixed 20 bytes are the name count (2), model (4), three floats (12) and colour type (2).
    // "Red" gives 2 * 4 + 20 = 28.
    stream << quint16(kColourEntry) << qint32(2 * (units + 1) + 20) << qint16(units + 1);
    stream.writeRawData(name.constData(), name.size());
    stream << quint16(0);
    stream.writeRawData("LAB ", 4);
    stream << float(values[0] / 100) << float(values[1]) << float(values[2]) << quint16(1);
    return;
  }
  // Rounds to hundredths, limits to the signed range and stores the bits unsigned, the reverse of
  // signedWord: -10 becomes -1000, written as 64536. A value of 400 is held at 32767.
  const auto word = [](double value) { return quint16(qint16(std::clamp(std::round(value * 100), -32768.0, 32767.0))); };
  // Lightness uses the unsigned range, as the reader does. The fourth word is unused by Lab but
  // keeps the record at its fixed size, and the name length counts the terminator written last.
  stream << qint16(7) << quint16(std::clamp(std::round(values[0] * 100), 0.0, 65535.0)) << word(values[1])
         << word(values[2]) << quint16(0) << qint32(units + 1);
  stream.writeRawData(name.constData(), name.size());
  stream << quint16(0);
}
