#pragma once

#include <QDataStream>
#include <QString>
#include <array>

// The two Adobe swatch forms: colour swatch records (.aco) and swatch exchange blocks (.ase).
enum class AdobeFormats { ACO = 0, ASE = 1 };

// One colour of an Adobe swatch file: a name, a colour model and up to four components.
// Streams are big-endian, with single-precision floats. A block never reads beyond its own
// length or beyond the data: whatever a file claims is checked against the bytes left.
class AdobeColorBlock {
public:
  enum class AdobeColorSpaces { RGB = 0, HSB = 1, CMYK = 2, Lab = 7, Gray = 8 };

  AdobeColorBlock() = default;
  // Reads one swatch exchange block, or one colour swatch record of the given file version.
  AdobeColorBlock(QDataStream& stream, AdobeFormats format, int version);

  // A swatch exchange colour entry in "LAB " (values 0 to 2 as L*, a*, b*), or a colour
  // swatch record of colour space 7 with its name (the version-2 form).
  void Write(QDataStream& stream, AdobeFormats format) const;

  AdobeColorSpaces ColorSpace = AdobeColorSpaces::RGB;
  QString Name;
  bool valid = false;
  std::array<double, 4> values{};

  // After reading: false for swatch exchange blocks that hold no colour (group starts and
  // ends, kinds unknown to us), which are passed over by their length.
  bool isColour = true;
  // After reading: the data ended inside the block, so nothing after it can be read.
  bool truncated = false;
  // Why a colour was not read.
  QString problem;

private:
  void readExchangeBlock(QDataStream& stream);
  void readExchangeColour(QDataStream& body, qint64 bodyLength);
  void readSwatchRecord(QDataStream& stream, int version);
  void fail(const QString& why) {
    valid = false;
    problem = why;
  }
};
