/*
 * Tests how CGATSReader turns text tables into lists of colour objects. cgats() assembles a file
 * around keyword lines, column names and data lines, and bandColumns() with bandValues() supply
 * spectral columns whose values reveal their wavelength. The constructor does the reading, so most
 * tests build a reader and look at its lists, keyword fields and report. A plain list without the
 * CGATS frame is read by a later call of tryLoadTabDelim() on the same reader.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/CMRGB.h"
#include "colour/cmMulti.h"
#include "colour/cmSpectral.h"
#include "io/CGATSReader.h"
#include "support/TextPrinting.h"

namespace {

// A CGATS file of the given keyword lines, columns and data lines, with the line end given.
QByteArray cgats(const QStringList& keywords, const QStringList& columns, const QStringList& data,
                 const QString& lineEnd = QStringLiteral("\n")) {
  QStringList lines = {QStringLiteral("CGATS.17")};
  lines << keywords << QStringLiteral("BEGIN_DATA_FORMAT") << columns.join(u'\t') << QStringLiteral("END_DATA_FORMAT")
        << QStringLiteral("BEGIN_DATA") << data << QStringLiteral("END_DATA");
  return lines.join(lineEnd).toUtf8();
}

// Column names of a spectrum from `first` to `last` nm in `step` nm steps, optionally without one band.
QStringList bandColumns(int first, int last, int step, int without = 0) {
  QStringList names;
  for (int nm = first; nm <= last; nm += step)
    if (nm != without) names << QStringLiteral("SPECTRAL_NM%1").arg(nm, 3, 10, QChar(u'0'));
  return names;
}

// A data line whose reflectance at each band is wavelength / 1000, so placement shows.
QString bandValues(const QStringList& columns) {
  QStringList values;
  // Takes the wavelength from the last three characters of the column name, so SPECTRAL_NM550
  // gives 0.55; this relies on names padded to three digits.
  for (const QString& column : columns) values << QString::number(column.right(3).toInt() / 1000.0);
  return values.join(u' ');
}

}  // namespace

TEST(CGATSReader, ReadsLabCmykAndNamesFromTheirOwnColumnsWithAnyLineEnds) {
  // The columns are mixed so that reading by position would fail: in A1 the CMYK fields come as K
  // 10, C 100, Y 50, M 0 and must end up as 100, 0, 50, 10.
  const QStringList columns = {"SAMPLE_ID", "LAB_B", "CMYK_K", "LAB_L", "CMYK_C", "LAB_A", "CMYK_Y", "CMYK_M"};
  const QStringList data = {"A1 20 10 50.5 100 -10 50 0", "A2 -3 0 90 0 1.5 0 0"};
  for (const char* lineEnd : {"\n", "\r", "\r\n"}) {
    const CGATSReader reader(cgats({}, columns, data, QLatin1String(lineEnd)), QStringLiteral("chart.final.txt"));
    SCOPED_TRACE(QByteArray(lineEnd).toHex().constData());
    EXPECT_EQ(reader.Name, QStringLiteral("chart.final"));
    ASSERT_EQ(reader.Values.size(), 2);
    EXPECT_DOUBLE_EQ(reader.Values[0]->L(), 50.5);
    EXPECT_DOUBLE_EQ(reader.Values[0]->a(), -10);
    EXPECT_DOUBLE_EQ(reader.Values[0]->b(), 20);
    ASSERT_EQ(reader.Recipes.size(), 2);
    const auto cmyk = std::dynamic_pointer_cast<CMCMYK>(reader.Recipes[0]);
    ASSERT_TRUE(cmyk);
    EXPECT_EQ(cmyk->GetCoordinates(), (QList<double>{100, 0, 50, 10}));
    EXPECT_EQ(cmyk->name, QStringLiteral("A1"));
    EXPECT_EQ(reader.IDS, (QStringList{"A1", "A2"}));
    EXPECT_TRUE(reader.report.problems.isEmpty());
  }
}

TEST(CGATSReader, SampleIdentifierColumnAndQuotedNames) {
  // SAMPLE_NAME and SAMPLE_LOC win over SAMPLE_ID when both are there, and quotes are taken off
  // the name.
  struct Case {
    QStringList columns;
    QString line;
    QString expected;
  } cases[] = {
      {{"SAMPLE_ID", "RGB_R", "RGB_G", "RGB_B"}, "7 1 2 3", "7"},
      {{"SAMPLE_NAME", "RGB_R", "RGB_G", "RGB_B"}, "\"Warm red 2\" 1 2 3", "Warm red 2"},
      {{"SAMPLE_ID", "SAMPLE_NAME", "RGB_R", "RGB_G", "RGB_B"}, "7 \"Blue\" 1 2 3", "Blue"},
      {{"SAMPLE_ID", "SAMPLE_LOC", "RGB_R", "RGB_G", "RGB_B"}, "7 B3 1 2 3", "B3"},
      {{"RGB_R", "RGB_G", "RGB_B"}, "1 2 3", "7"},  // no identifier column: the line number
  };
  for (const Case& c : cases) {
    const CGATSReader reader(cgats({"ORIGINATOR \"Our tool\""}, c.columns, {c.line}), QStringLiteral("x.txt"));
    ASSERT_EQ(reader.Recipes.size(), 1) << c.line.toStdString();
    EXPECT_EQ(reader.Recipes[0]->name, c.expected);
    EXPECT_EQ(std::dynamic_pointer_cast<CMRGB>(reader.Recipes[0])->RGBSpace(), QStringLiteral("sRGB"));
  }
}

TEST(CGATSReader, PlacesSpectraByWavelength) {
  // The result has 36 bands from 380 to 730 nm whatever the file's range and step. Files starting
  // at 360, 380 or 400 nm are read; one that starts at 420 or lacks 550 within its range is
  // refused.
  struct Case {
    QStringList columns;
    bool read;
  } cases[] = {
      {bandColumns(380, 730, 10), true},  {bandColumns(400, 700, 10), true}, {bandColumns(400, 730, 10), true},
      {bandColumns(360, 780, 5), true},   {bandColumns(400, 700, 20), true}, {bandColumns(400, 700, 10, 550), false},
      {bandColumns(420, 700, 10), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns.first().toStdString() + " " + c.columns.last().toStdString());
    const CGATSReader reader(cgats({}, QStringList{"SAMPLE_ID"} + c.columns, {"1 " + bandValues(c.columns)}),
                             QStringLiteral("s.txt"));
    EXPECT_EQ(reader.hasSpectral, c.read);
    if (!c.read) {
      EXPECT_TRUE(reader.report.refused());
      EXPECT_FALSE(reader.report.refusal(QStringLiteral("s.txt")).isEmpty());
      continue;
    }
    ASSERT_EQ(reader.ValuesS.size(), 1);
    const QList<double> bands = reader.ValuesS[0]->GetCoordinates();
    ASSERT_EQ(bands.size(), 36);
    const double first = c.columns.first().right(3).toInt(), last = c.columns.last().right(3).toInt();
    for (int b = 0; b < 36; ++b) {
      const double nm = 380 + 10 * b;
      // Outside the file's range the nearest end value is repeated: from 400 to 700 nm, band 380
      // gets 0.4 and band 730 gets 0.7. In 20 nm steps band 410 lies between 0.40 and 0.42 and
      // must come out as 0.41.
      EXPECT_NEAR(bands[b], std::clamp(nm, first, last) / 1000, 1e-12) << nm;
    }
  }
}

TEST(CGATSReader, MissingBandNamesTheRangeFound) {
  const QStringList columns = bandColumns(400, 700, 10, 550);
  const CGATSReader reader(cgats({}, columns, {bandValues(columns)}), QStringLiteral("s.txt"));
  ASSERT_FALSE(reader.report.problems.isEmpty());
  EXPECT_TRUE(reader.report.problems.first().reason.contains(QStringLiteral("no band at 550 nm")))
      << reader.report.problems.first().reason.toStdString();
}

TEST(CGATSReader, NColourChannelsByWholeChannelNumber) {
  // "10CLR_1" is also the beginning of "10CLR_10", so the channel number must be compared as a
  // whole; sorted as text, 10 would come before 2.
  QStringList columns = {"SAMPLE_ID"};
  QStringList values = {"P1"};
  for (int channel = 10; channel >= 1; --channel) {  // out of order on purpose
    columns << QStringLiteral("10CLR_%1").arg(channel);
    values << QString::number(channel * 10);
  }
  // Ink names go by number as well: LGOMCCHANNEL10 names the entry with index 9 and LGOMCCHANNEL2
  // that with index 1. A channel without such a line keeps its column name.
  const CGATSReader reader(cgats({"LGOMCCHANNEL10 InkName = 'Violet' ", "LGOMCCHANNEL2 InkName = 'Orange'"},
                                 columns, {values.join(u' ')}),
                           QStringLiteral("n.txt"));
  ASSERT_EQ(reader.Recipes.size(), 1);
  const auto multi = std::dynamic_pointer_cast<cmMulti>(reader.Recipes[0]);
  ASSERT_TRUE(multi);
  EXPECT_EQ(multi->GetCoordinates(), (QList<double>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(multi->ChannelNames[9], QStringLiteral("Violet"));
  EXPECT_EQ(multi->ChannelNames[1], QStringLiteral("Orange"));
  EXPECT_EQ(multi->ChannelNames[0], QStringLiteral("10CLR_1"));
}

TEST(CGATSReader, KeywordsAndConditions) {
  // Several lines compete for one property. The serial number inside INSTRUMENTATION wins over
  // INSTRUMENT_SN, "NA" gives way to the later M1, and FILE_DESCRIPTOR is kept against DESCRIPTOR.
  // Values may follow a tab or several blanks, with or without quotes.
  const QStringList keywords = {
      "KEYWORD \"LGOROWLENGTH\"",
      "LGOROWLENGTH 3",
      "KEYWORD \"INSTRUMENTATION\"",
      "INSTRUMENTATION \"Spectro 9 ; Serial Number 951\"",
      "INSTRUMENT_SN 111",
      "ILLUMINATION_NAME   D65",
      "OBSERVER_ANGLE\t\"10\u00BA\"",
      "MeasurementCondition \"NA\"",
      "Measurement_Condition M1",
      "MANUFACTURER \"Acme Colour\"",
      "FILE_DESCRIPTOR \"Press check\"",
      "DESCRIPTOR other",
  };
  const QStringList columns = {"SAMPLE_ID", "L*", "a*", "b*", "SPECTRAL_NM400"};
  // The first four columns are kept and the single band is replaced by the 31 from 400 to 700 nm,
  // so one line yields both a Lab value and a spectrum.
  QStringList cols = columns.mid(0, 4) + bandColumns(400, 700, 10);
  const CGATSReader reader(cgats(keywords, cols, {"1 50 0 0 " + bandValues(bandColumns(400, 700, 10))}),
                           QStringLiteral("k.txt"));
  EXPECT_EQ(reader.Rows, 3);
  EXPECT_EQ(reader.INSTRUMENTATION, QStringLiteral("Spectro 9"));
  EXPECT_EQ(reader.InstrumentSerialNumber, QStringLiteral("951"));
  EXPECT_EQ(reader.ILLUMINATION_NAME, QStringLiteral("D65"));
  EXPECT_EQ(reader.OBSERVER_ANGLE, QStringLiteral("10"));
  EXPECT_EQ(reader.MeasurementCondition, QStringLiteral("M1"));
  EXPECT_EQ(reader.Manufacturer, QStringLiteral("Acme Colour"));
  EXPECT_EQ(reader.Descriptor, QStringLiteral("Press check"));
  ASSERT_EQ(reader.Values.size(), 1);
  // Keyword values are handed on to the colours: the Lab value carries illuminant, observer and
  // condition, the spectrum the serial number.
  EXPECT_EQ(reader.Values[0]->Illuminant(), QStringLiteral("D65"));
  EXPECT_EQ(reader.Values[0]->Observer(), QStringLiteral("10"));
  EXPECT_EQ(reader.Values[0]->MeasurementMode, QStringLiteral("M1"));
  ASSERT_EQ(reader.ValuesS.size(), 1);
  EXPECT_EQ(reader.ValuesS[0]->DeviceSN, QStringLiteral("951"));
}

TEST(CGATSReader, DataBlockEndsOnlyAtEndData) {
  QByteArray file = cgats({}, {"SAMPLE_ID", "L", "a", "b"}, {"1 50 0 0", "", " \t", "# a comment", "2 60 1 1"});
  // cgats() puts no line end after END_DATA, so this removes exactly that word; an indented one
  // with blank lines behind it takes its place.
  file.chop(QByteArray("END_DATA").size());
  file += " END_DATA  \r\n\r\n \t\n";
  const CGATSReader reader(file, QStringLiteral("e.txt"));
  EXPECT_EQ(reader.Values.size(), 2);
  // Blank lines and comments are not counted as entries, so they cannot show up as missing
  // colours.
  EXPECT_EQ(reader.report.entriesFound, 2);
  EXPECT_TRUE(reader.valid);
}

TEST(CGATSReader, ShortOrBadLinesAreNamedAndTheRestRead) {
  const CGATSReader reader(cgats({}, {"SAMPLE_ID", "L", "a", "b", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"},
                                 {"1 50 0 0 0 0 0 0", "2 50 0 0 0 0", "3 50 x 0 0 0 0 0", "4 60 0 0 10 0 0 0"}),
                           QStringLiteral("short.txt"));
  ASSERT_EQ(reader.report.problems.size(), 2);
  EXPECT_EQ(reader.report.problems[0].place, QStringLiteral("line 7"));
  EXPECT_EQ(reader.report.problems[1].place, QStringLiteral("line 8"));
  EXPECT_EQ(reader.report.summary(), QStringLiteral("Read 2 of 4 colours."));
  // The lists stay aligned: entry 1 of each is sample 4.
  EXPECT_EQ(reader.IDS, (QStringList{"1", "4"}));
  EXPECT_DOUBLE_EQ(reader.Values[1]->L(), 60);
  EXPECT_DOUBLE_EQ(reader.Recipes[1]->CoordinateAtIndex(0), 10);
}

TEST(CGATSReader, RefusesFilesWithoutData) {
  const QByteArray formatLast = "CGATS.17\nORIGINATOR me\nBEGIN_DATA_FORMAT\n";
  const QByteArray unknownColumns = cgats({}, {"SAMPLE_ID", "XYZ_X"}, {"1 2"});
  for (const QByteArray& file : {formatLast, unknownColumns, QByteArray("not cgats at all")}) {
    const CGATSReader reader(file, QStringLiteral("bad.txt"));
    EXPECT_TRUE(reader.report.refused());
    EXPECT_TRUE(reader.report.refusal(QStringLiteral("bad.txt")).startsWith(QStringLiteral("No colours could be read")));
    EXPECT_FALSE(reader.valid);
  }
}

TEST(CGATSReader, SortedListByRowsLosesNoSample) {
  QStringList data;
  // One arg() call fills all four places, so sample i has i as R, G, B and identifier.
  for (int i = 0; i < 7; ++i) data << QStringLiteral("%1 %1 %1 %1").arg(i);
  // A row length of 3 gives the samples 0 3 6, then 1 4, then 2 5; the seventh sample stands in an
  // incomplete row and must still appear.
  struct Case {
    QString rowLength;
    QList<double> order;
  } cases[] = {{"", {0, 1, 2, 3, 4, 5, 6}},
               {"LGOROWLENGTH 3", {0, 3, 6, 1, 4, 2, 5}},
               {"LGOROWLENGTH 999999999", {0, 1, 2, 3, 4, 5, 6}}};  // one sample a row: no billion empty rows
  for (const Case& c : cases) {
    const CGATSReader reader(cgats(c.rowLength.isEmpty() ? QStringList{} : QStringList{c.rowLength},
                                   {"RGB_R", "RGB_G", "RGB_B", "SAMPLE_ID"}, data),
                             QStringLiteral("r.txt"));
    QList<double> order;
    for (const auto& colour : reader.GetSortedList(2)) order << colour->CoordinateAtIndex(0);
    EXPECT_EQ(order, c.order);
    EXPECT_TRUE(reader.GetSortedList(5).isEmpty());
  }
}

// What a file offers but the reader does not take is a line of the report; the rest is read.
TEST(CGATSReader, LinesAndColumnsNotReadAreNamed) {
  QStringList argyll;
  for (int nm = 380; nm <= 730; nm += 10) argyll << QStringLiteral("SPEC_%1").arg(nm);
  const QString argyllValues = QStringLiteral("0.5 ").repeated(36).trimmed();
  // Columns that share a prefix are reported in one line: the 36 SPEC_ columns give a range, the
  // lone R_550 a sentence in the singular.
  struct Case {
    const char* what;
    QStringList columns;
    QStringList data;
    QStringList samples;  // read
    QStringList lines;    // the report
  } cases[] = {
      {"grey-scale and density-maximum lines", {"SAMPLE_ID", "L", "a", "b"}, {"1 50 0 0", "GS1 50 0 0", "dmax 1 2 3", "2 60 1 1"},
       {"1", "2"},
       {"line 7: Its first field begins with \"GS\", which marks grey-scale and density-maximum lines rather than "
        "samples, so it is not read.",
        "line 8: Its first field begins with \"dmax\", which marks grey-scale and density-maximum lines rather than "
        "samples, so it is not read."}},
      {"spectral columns under an unknown prefix", QStringList{"SAMPLE_ID", "L", "a", "b", "R_550"} + argyll,
       {"1 50 0 0 0.5 " + argyllValues},
       {"1"},
       {"data format: Its column R_550 names a wavelength, but under a prefix that is not read as a spectrum "
        "(SPECTRAL_NM, SPECTRAL_, NM_ and NM are); it is not read.",
        "data format: Its 36 columns SPEC_380 to SPEC_730 name wavelengths, but under a prefix that is not read as a "
        "spectrum (SPECTRAL_NM, SPECTRAL_, NM_ and NM are); they are not read."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CGATSReader reader(cgats({}, c.columns, c.data), QStringLiteral("n.txt"));
    EXPECT_EQ(reader.IDS, c.samples);
    EXPECT_EQ(reader.Values.size(), c.samples.size());
    EXPECT_FALSE(reader.hasSpectral);
    QStringList lines;
    for (const ImportProblem& problem : reader.report.problems) lines << problem.place + ": " + problem.reason;
    EXPECT_EQ(lines, c.lines);
    // Skipped grey-scale lines still count as found: four entries in the first case, though two
    // are read.
    EXPECT_EQ(reader.report.entriesFound, c.data.size());
  }
}

// Inputs the fuzzer found: a quote left open made a line without fields.
TEST(CGATSReader, QuoteLeftOpen) {
  for (const QByteArray& bytes : {QByteArray("\"'\r\nBEG\r\n"), QByteArray("\"\x06")}) {
    // Both ways of reading must refuse such input: the constructor and the later
    // tryLoadTabDelim(), which needs a reader that is not const.
    CGATSReader reader(bytes, QStringLiteral("q.txt"));
    EXPECT_TRUE(reader.report.refused());
    EXPECT_TRUE(reader.tryLoadTabDelim().refused());
  }
  const CGATSReader quoted(cgats({}, {"SAMPLE_NAME", "L", "a", "b"}, {"\"open 50 1 2"}), QStringLiteral("q.txt"));
  EXPECT_EQ(quoted.report.problems.size(), 1);
}

TEST(CGATSReader, CleanQuotes) {
  // Outer quotes go and doubled inner ones become single; a lone quote leaves an empty string.
  EXPECT_EQ(CGATSReader::CleanQuotes(QStringLiteral("\"a \"\"b\"\" c\"")), QStringLiteral("a \"b\" c"));
  EXPECT_EQ(CGATSReader::CleanQuotes(QStringLiteral("\"")), QString());
}

TEST(CGATSReader, TabListOf24Or140) {
  const auto list = [](int count, const QString& separator) {
    QStringList lines = {"L*\ta*\tb*"};
    for (int i = 0; i < count; ++i) lines << QStringList{QString::number(50 + i * 0.1), "-10", "20"}.join(separator);
    return lines.join(u'\n').toUtf8();
  };
  {
    // The bytes have no CGATS frame; the constructor does not throw on them, and tryLoadTabDelim()
    // reads the list afterwards.
    CGATSReader reader(list(24, QStringLiteral(" ")), QStringLiteral("l.txt"));
    const ImportReport read = reader.tryLoadTabDelim();
    EXPECT_EQ(read.entriesRead, 24);
    ASSERT_EQ(reader.Values.size(), 24);
    EXPECT_DOUBLE_EQ(reader.Values[0]->b(), -20);
    EXPECT_FALSE(reader.Values[0]->Tag.isValid());
  }
  {
    CGATSReader reader(list(140, QStringLiteral("\t")), QStringLiteral("l.txt"));
    reader.tryLoadTabDelim();
    ASSERT_EQ(reader.Values.size(), 140);
    // Tags run in groups of ten: index 10 starts the second group, letter B with number 1, and
    // index 139 is the last of the fourteenth, N10. The list of 24 gets no tags.
    EXPECT_EQ(reader.Values[10]->Tag.toString(), QStringLiteral("B1"));
    EXPECT_EQ(reader.Values[139]->Tag.toString(), QStringLiteral("N10"));
  }
  // Counts one below and one above 24 are refused, and a refusal must leave nothing in Values.
  for (int count : {23, 25}) {
    CGATSReader reader(list(count, QStringLiteral("\t")), QStringLiteral("l.txt"));
    EXPECT_TRUE(reader.tryLoadTabDelim().refused());
    EXPECT_TRUE(reader.Values.isEmpty());
  }
}
