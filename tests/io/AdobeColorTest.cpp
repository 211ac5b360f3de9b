/*
 * Checks reading and writing of colour swatches in the two forms ASE and ACO. The helpers build
 * input bytes independently of the class under test: Bytes fixes byte order and float width,
 * exchangeColour and group make single blocks, and exchangeFile puts a header with the block count
 * before them. The tests pass such bytes to the AdobeColor constructor with a file name, then look
 * at ColorBlocks, unused, valid and report. Writing is checked against hand-built bytes and by
 * reading the result back.
 */
#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>

#include "io/AdobeColor.h"
#include "platform/Errors.h"
#include "support/TempFolder.h"

namespace {

using Space = AdobeColorBlock::AdobeColorSpaces;

// A big-endian stream with single-precision floats, as both swatch forms are written.
struct Bytes {
  // Declared before the stream, because members are initialised in this order and the stream keeps
  // a pointer to this array.
  QByteArray data;
  QDataStream stream{&data, QIODevice::WriteOnly};
  Bytes() {
    stream.setByteOrder(QDataStream::BigEndian);
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
  }
  // Writes the bytes as they are; streaming a QByteArray with << would put a 32-bit length in
  // front.
  Bytes& raw(const QByteArray& bytes) {
    stream.writeRawData(bytes.constData(), bytes.size());
    return *this;
  }
  template <class T>
  Bytes& operator<<(T value) {
    stream << value;
    return *this;
  }
};

// A swatch exchange colour entry with the given model code and components.
QByteArray exchangeColour(const QString& name, const QByteArray& model, const QList<float>& components) {
  Bytes body;
  // The terminating zero is part of the name and is counted, so "A" is written with the count 2.
  const QString named = name + QChar(u'\0');
  body << qint16(named.size());
  for (const QChar c : named) body << quint16(c.unicode());
  body.raw(model);
  for (float component : components) body << component;
  body << qint16(2);
  Bytes block;
  // The length covers the body without the six bytes of type and length: a LAB colour named "A"
  // has 2 + 4 + 4 + 12 + 2 = 24.
  block << quint16(1) << qint32(body.data.size());
  return block.raw(body.data).data;
}

// The header takes 12 bytes: the signature 4, two 16-bit fields and the block count 4.
QByteArray exchangeFile(const QList<QByteArray>& blocks) {
  Bytes file;
  file.raw("ASEF") << qint16(1) << quint16(0) << qint32(blocks.size());
  for (const QByteArray& block : blocks) file.raw(block);
  return file.data;
}

// Type 0xC001 alone gets a body, and an empty name still gives a count of 1 and its zero. For
// other types the name is ignored and the length is 0.
QByteArray group(quint16 type, const QString& name) {
  Bytes body;
  if (type == 0xC001) {
    body << qint16(name.size() + 1);
    for (const QChar c : name) body << quint16(c.unicode());
    body << quint16(0);
  }
  Bytes block;
  block << type << qint32(body.data.size());
  return block.raw(body.data).data;
}

}  // namespace

TEST(AdobeColor, WritesTheExchangeFormByteForByte) {
  AdobeColor swatches;
  AdobeColorBlock block;
  block.Name = QStringLiteral("A");
  // Lightness is divided by 100 on writing, 50 becoming 0.5, while the next two values go out
  // unchanged and the fourth not at all.
  block.values = {50, -20.25, 30.5, 0};
  swatches.ColorBlocks = {block};
  Bytes expected;
  expected.raw("ASEF") << qint16(1) << quint16(0) << qint32(1);
  expected << quint16(1) << qint32(24) << qint16(2) << quint16('A') << quint16(0);
  expected.raw("LAB ") << 0.5f << -20.25f << 30.5f << quint16(1);
  EXPECT_EQ(swatches.bytes(AdobeFormats::ASE).toHex(), expected.data.toHex());
  EXPECT_EQ(AdobeColor().bytes(AdobeFormats::ASE).size(), 12);
}

TEST(AdobeColor, ReadsEveryModelInAnyCaseAndSkipsGroupsAndUnknownBlocks) {
  // U+1F535 takes two UTF-16 units, so the stored count is 8 with the terminator, not the 7 that
  // counting characters would give.
  const QString astral = QString::fromUcs4(U"Blau \U0001F535");
  const QByteArray file = exchangeFile({
      group(0xC001, QString()),
      exchangeColour(QStringLiteral("Red"), "rgb ", {1, 0, 0.5f}),
      group(0xC001, QStringLiteral("Brand")),
      exchangeColour(astral, "Lab ", {0.5f, -20.25f, 30.5f}),
      group(0xC002, {}),
      Bytes().operator<<(quint16(0x7777)).operator<<(qint32(3)).raw("xyz").data,
      exchangeColour(QStringLiteral("Ink"), "CMYK", {0.1f, 0.2f, 0.3f, 0.4f}),
      exchangeColour(QStringLiteral("Grey"), "Gray", {0.25f}),
      exchangeColour(QStringLiteral("Odd"), "HSV ", {0.25f}),
  });
  const AdobeColor swatches(file, QStringLiteral("s.ase"));
  ASSERT_EQ(swatches.ColorBlocks.size(), 1);
  EXPECT_EQ(swatches.ColorBlocks[0].Name, astral);
  EXPECT_EQ(swatches.ColorBlocks[0].values, (std::array<double, 4>{50, -20.25, 30.5, 0}));
  ASSERT_EQ(swatches.unused.size(), 3);
  EXPECT_EQ(swatches.unused[0].ColorSpace, Space::RGB);
  EXPECT_DOUBLE_EQ(swatches.unused[0].values[2], 127.5);
  EXPECT_EQ(swatches.unused[1].ColorSpace, Space::CMYK);
  EXPECT_NEAR(swatches.unused[1].values[3], 40, 1e-5);
  EXPECT_EQ(swatches.unused[2].ColorSpace, Space::Gray);
  EXPECT_TRUE(swatches.valid);
  ASSERT_EQ(swatches.report.problems.size(), 1);
  // Colours are numbered apart from the other blocks: "Odd" is the ninth block but the fifth
  // colour. Its unknown model costs that entry alone and leaves the file valid.
  EXPECT_EQ(swatches.report.problems[0].place, QStringLiteral("colour 5"));
  EXPECT_EQ(swatches.report.summary(), QStringLiteral("Read 4 of 5 colours."));
}

TEST(AdobeColor, RefusesTruncatedAndForeignFiles) {
  const QByteArray whole = exchangeFile({exchangeColour(QStringLiteral("A"), "LAB ", {0.5f, 1, 2}),
                                         exchangeColour(QStringLiteral("B"), "LAB ", {0.5f, 1, 2})});
  // Tries each proper prefix from one byte up. The whole file is 72 bytes, and from 42 on the
  // first colour is complete, so one may be read although the file counts as invalid.
  for (qsizetype cut = 1; cut < whole.size(); ++cut) {
    const AdobeColor swatches(whole.left(cut), QStringLiteral("cut.ase"));
    EXPECT_FALSE(swatches.valid) << cut;
    EXPECT_LE(swatches.ColorBlocks.size(), 1);
  }
  QByteArray foreign = whole;
  foreign.replace(0, 4, "RIFF");
  const AdobeColor refused(foreign, QStringLiteral("x.ase"));
  EXPECT_TRUE(refused.report.refused());
  EXPECT_TRUE(refused.report.refusal(QStringLiteral("x.ase")).contains(QStringLiteral("not a swatch exchange")));
}

class AdobeColorFiles : public TempFolderTest {};

TEST_F(AdobeColorFiles, SavesAtomicallyAndReadsBack) {
  // The this-> is needed, since the new variable hides the fixture's path() from its own
  // initialiser onwards.
  const QString path = this->path(QStringLiteral("library.ase"));
  AdobeColor swatches;
  for (int i = 0; i < 3; ++i) {
    AdobeColorBlock block;
    block.Name = QStringLiteral("Colour %1 \U0001F3A8").arg(i);
    block.values = {10.0 * i, -5.5, 7.25, 0};
    swatches.ColorBlocks.append(block);
  }
  for (const auto format : {AdobeFormats::ASE, AdobeFormats::ACO}) {
    const QString file = format == AdobeFormats::ASE ? path : this->path(QStringLiteral("library.aco"));
    swatches.Save(file, format);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const AdobeColor read(written.readAll(), file);
    ASSERT_EQ(read.ColorBlocks.size(), 3);
    EXPECT_TRUE(read.valid);
    EXPECT_EQ(read.ColorBlocks[2].Name, swatches.ColorBlocks[2].Name);
    EXPECT_NEAR(read.ColorBlocks[2].values[0], 20, 1e-4);
    EXPECT_NEAR(read.ColorBlocks[2].values[1], -5.5, 1e-4);
  }
  EXPECT_THROW(swatches.Save(this->path(QStringLiteral("missing/x.ase")), AdobeFormats::ASE), IOException);
}

TEST(AdobeColor, SwatchFilesOfVersionOneAndTwo) {
  const auto record = [](Bytes& file, qint16 space, quint16 w, quint16 x, quint16 y, quint16 z) {
    file << space << w << x << y << z;
  };
  Bytes version1;
  version1 << qint16(1) << quint16(3);
  // RGB channels are divided by 257 to reach 0 to 255: 65535 gives 255 and 257 gives 1.
  record(version1, 0, 65535, 0, 257, 0);
  // Lab fields are hundredths, and the second and third are signed: quint16(-500) keeps the bits
  // of -500 and reads as -5.
  record(version1, 7, 5000, quint16(-500), 250, 0);
  record(version1, 3, 1, 2, 3, 4);  // an unknown colour space costs only its own record
  {
    const AdobeColor read(version1.data, QStringLiteral("old.ACO"));
    ASSERT_EQ(read.ColorBlocks.size(), 1);
    EXPECT_EQ(read.ColorBlocks[0].values, (std::array<double, 4>{50, -5, 2.5, 0}));
    EXPECT_EQ(read.unused[0].values, (std::array<double, 4>{255, 0, 1, 0}));
    EXPECT_EQ(read.report.problems.size(), 1);
    EXPECT_TRUE(read.valid);
  }
  Bytes both;
  // Both versions stand one after the other; the reader must take colours from the version 2 part
  // alone, or the version 1 records would show up too.
  both.raw(version1.data);
  both << qint16(2) << quint16(1);
  record(both, 7, 6000, 100, quint16(-100), 0);
  both << qint32(4) << quint16('R') << quint16('e') << quint16('d') << quint16(0);
  {
    const AdobeColor read(both.data, QStringLiteral("new.aco"));
    ASSERT_EQ(read.ColorBlocks.size(), 1);
    EXPECT_EQ(read.ColorBlocks[0].Name, QStringLiteral("Red"));
    EXPECT_EQ(read.ColorBlocks[0].values, (std::array<double, 4>{60, 1, -1, 0}));
    EXPECT_TRUE(read.unused.isEmpty());
    EXPECT_EQ(read.version, 2);
  }
  // Three bytes less cuts into the last letter of "Red". The reader does not fall back on the
  // complete version 1 part.
  const AdobeColor truncated(both.data.chopped(3), QStringLiteral("cut.aco"));
  EXPECT_FALSE(truncated.valid);
  EXPECT_TRUE(truncated.ColorBlocks.isEmpty());
}

TEST(AdobeColor, FilesCutShortSayWhatIsMissingAndNamesKeepEveryCharacter) {
  const QString marked = QChar(0xFEFF) + QStringLiteral("Rot");
  const QByteArray colour = exchangeColour(QStringLiteral("A"), "LAB ", {0.5f, 1, 2});
  QByteArray threeBlocks = exchangeFile({colour, colour, colour});
  // 12 bytes of header plus one 30-byte colour, so this cut falls exactly between blocks and only
  // the header's count of 3 reveals the loss.
  const qsizetype afterOne = 12 + colour.size();
  struct Case {
    const char* what;
    QByteArray file;
    QStringList names;
    QString summary;
    bool valid;
  } cases[] = {
      {"a name beginning with U+FEFF", exchangeFile({exchangeColour(marked, "LAB ", {0.5f, 1, 2})}), {marked}, {}, true},
      {"cut after the first of three blocks", threeBlocks.left(afterOne), {"A"}, "Read 1 of 3 colours.", false},
      {"cut inside the second of three blocks", threeBlocks.left(afterOne + 9), {"A"}, "Read 1 of 3 colours.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AdobeColor read(c.file, QStringLiteral("c.ase"));
    QStringList names;
    for (const AdobeColorBlock& block : read.ColorBlocks) names << block.Name;
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(read.report.summary(), c.summary);
    EXPECT_EQ(read.valid, c.valid);
  }
}

TEST(AdobeColor, WritesNamesAsLongAsTheFieldAllowsAndRefusesLonger) {
  for (const AdobeFormats format : {AdobeFormats::ASE, AdobeFormats::ACO}) {
    AdobeColor swatches;
    AdobeColorBlock block;
    // 32,766 units plus the terminator make 32,767, the largest count a qint16 holds.
    block.Name = QChar(0xFEFF) + QString(32765, QChar(u'x'));
    swatches.ColorBlocks = {block};
    const AdobeColor read(swatches.bytes(format), format == AdobeFormats::ASE ? "n.ase" : "n.aco");
    ASSERT_EQ(read.ColorBlocks.size(), 1);
    EXPECT_EQ(read.ColorBlocks[0].Name, block.Name);
  }
  AdobeColor tooLong;
  AdobeColorBlock block;
  block.Name = QString(32767, QChar(u'x'));
  // A default colour comes first, so the message shows that colours are counted from 1.
  tooLong.ColorBlocks = {AdobeColorBlock(), block};
  try {
    tooLong.bytes(AdobeFormats::ASE);
    FAIL() << "a name longer than its field was written";
  } catch (const UnsupportedOperationException& error) {
    EXPECT_TRUE(error.message().startsWith("The name of colour 2 (\"xxxx")) << error.message().toStdString();
    EXPECT_TRUE(error.message().contains("32,767 characters long")) << error.message().toStdString();
  }
}
