/*
 * Writes colours with CxF3Writer and reads the result back through CxF3, so writer and reader are
 * checked against each other; the raw bytes are searched where the exact text matters. Create
 * takes standards, samples and optional patch names, matched by index, while create takes one list
 * and a flag for standards. A writer has to be filled before Save, which otherwise throws.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "io/CxF3.h"
#include "io/CxF3Writer.h"
#include "platform/Errors.h"
#include "support/TempFolder.h"

namespace {

std::shared_ptr<CMLab> labColour(const QString& name, double L, double a, double b, const QString& mode = "M0") {
  auto colour = std::make_shared<CMLab>(L, a, b, QStringLiteral("D50"), QStringLiteral("2"));
  colour->name = name;
  colour->MeasurementMode = mode;
  return colour;
}

// The 36 bands rise from 0.50 to 0.5 + 35 * 0.01 = 0.85. The serial number is stored as given, so
// blanks around it reach the writer.
std::shared_ptr<cmSpectral> spectrum(const QString& name, const QString& mode, const QString& serial) {
  QList<double> values;
  for (int b = 0; b < 36; ++b) values << 0.5 + b * 0.01;
  auto colour = std::make_shared<cmSpectral>(values, mode);
  colour->name = name;
  colour->DeviceName = QStringLiteral("Spectro");
  colour->DeviceSN = serial;
  return colour;
}

class CxF3WriterFiles : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // German writes a decimal comma, so a number formatted by the default locale would show up as
    // "7,50" in the file.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
  void TearDown() override {
    // The default locale belongs to the whole process; left in place, it would reach the tests
    // that run afterwards.
    QLocale::setDefault(QLocale::c());
    TempFolderTest::TearDown();
  }
};

}  // namespace

TEST_F(CxF3WriterFiles, WritesInOrderAndReadsBack) {
  CxF3Writer writer;
  EXPECT_FALSE(writer.Valid());
  EXPECT_THROW(writer.Save(path(QStringLiteral("none.cxf"))), NilObjectException);
  // U+0001 is not allowed in XML 1.0 and must be dropped from the name, whereas the character
  // after it, a surrogate pair in a QString, must survive. The null standard leaves its sample T1
  // without a partner.
  const QList<std::shared_ptr<CMColor>> standards = {labColour(QStringLiteral("Rot\u0001 \U0001F534"), 7.5, -3.2, 1234.567),
                                                     nullptr, spectrum("S2", "M1", "7")};
  const QList<std::shared_ptr<CMColor>> samples = {spectrum("T0", "M0", "7"), spectrum("T1", "M0", " 7 "),
                                                   spectrum("T2", "M2", "7"), spectrum("T3", "M0", "8")};
  writer.Create(standards, samples);
  ASSERT_TRUE(writer.Valid());
  const QString file = path(QStringLiteral("job.cxf"));
  writer.Save(file);
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  // Lab values are written with two decimals, a point and no grouping: 1234.567 becomes 1234.57.
  EXPECT_TRUE(bytes.contains("<cc:L>7.50</cc:L>"));
  EXPECT_TRUE(bytes.contains("<cc:A>-3.20</cc:A>"));
  EXPECT_TRUE(bytes.contains("<cc:B>1234.57</cc:B>"));
  EXPECT_TRUE(bytes.contains(">0.5000 0.5100 "));
  EXPECT_TRUE(bytes.contains("<cc:Aperture>SAV</cc:Aperture>"));
  EXPECT_FALSE(bytes.contains('\x01'));

  const CxF3 read(bytes, QStringLiteral("job.cxf"));
  ASSERT_EQ(read.ColorDataObjects.size(), 6);
  // Each standard is followed by the sample of the same index. T1 stands alone because its
  // standard is null, and T3 because there are only three standards.
  const QStringList order = {"Standard", "trial", "trial", "Standard", "trial", "trial"};
  const QStringList names = {QStringLiteral("Rot \U0001F534"), "T0", "T1", "S2", "T2", "T3"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(read.ColorDataObjects[i].first, order[i]);
    EXPECT_EQ(read.ColorDataObjects[i].second->name, names[i]);
  }
  // Lab M0; spectra M0/7 (T0 and T1 share it: the serial is trimmed only when written), M1/7, M2/7, M0/8.
  EXPECT_EQ(read.ColorSpecifications.size(), 6);
  EXPECT_EQ(read.ColorSpecifications.first().first, QStringLiteral("CS001"));
  const auto lab = std::dynamic_pointer_cast<CMLab>(read.ColorDataObjects[0].second);
  ASSERT_TRUE(lab);
  EXPECT_DOUBLE_EQ(lab->a(), -3.2);
  const auto s2 = std::dynamic_pointer_cast<cmSpectral>(read.ColorDataObjects[3].second);
  ASSERT_TRUE(s2);
  EXPECT_EQ(s2->MeasurementMode, QStringLiteral("M1"));
  EXPECT_NEAR(s2->GetCoordinates()[35], 0.85, 1e-9);
  EXPECT_TRUE(standards[2]->Created.isValid());
}

TEST(CxF3Writer, RefusesColoursItCannotWrite) {
  CxF3Writer writer;
  EXPECT_THROW(writer.create({labColour("a", 1, 2, 3), nullptr}, true), NilObjectException);
  // A plain CMColor, neither Lab nor spectral, is refused just like a null one, even behind a
  // colour that can be written.
  EXPECT_THROW(writer.create({std::make_shared<cmSpectral>(QList<double>(36, 0.5), "M0"),
                              std::shared_ptr<CMColor>(std::make_shared<CMColor>(QList<double>{1}, "X"))},
                             false),
               NilObjectException);
  CxF3Writer fresh;
  // An empty list is no error: the document is still built, with both collections empty.
  fresh.create({}, true);
  const QByteArray empty = fresh.bytes();
  EXPECT_TRUE(empty.contains("<cc:ObjectCollection/>"));
  EXPECT_TRUE(empty.contains("<cc:ColorSpecificationCollection/>"));
}

TEST(CxF3Writer, EveryNumberReadsBackAndEveryObjectCarriesItsPatchName) {
  struct Case {
    const char* what;
    std::shared_ptr<CMColor> standard;
    std::shared_ptr<CMColor> sample;
    QString patch;
    // A patch name replaces the names of both colours, and an empty one leaves each its own. Where
    // the standard or sample is null there is only one object, hence one name.
    QStringList names;  // as read back
    // The huge values show that a number far longer than usual is neither cut off nor changed on
    // its way through the text.
    double value;       // the first coordinate read back
  } cases[] = {
      {"patch name over the colours' own", labColour("Aim", 50, 1, 2), spectrum("Sample", "M0", "7"), "Cyan 40%",
       {"Cyan 40%", "Cyan 40%"}, 50},
      {"no patch name: the colours' own", labColour("Aim", 50, 1, 2), spectrum("Sample", "M0", "7"), "", {"Aim", "Sample"}, 50},
      {"a sample alone", nullptr, spectrum("", "M0", "7"), "Paper", {"Paper"}, 0.5},
      {"a huge L", labColour("", 1e60, 1, 2), nullptr, "Far", {"Far"}, 1e60},
      {"a huge reflectance", nullptr, std::make_shared<cmSpectral>(QList<double>(36, -1.5e300), "M0"), "Dark", {"Dark"}, -1.5e300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CxF3Writer writer;
    writer.Create({c.standard}, {c.sample}, {c.patch});
    ImportReport report;
    const auto colours = CxF3::ImportCxF(writer.bytes(), QStringLiteral("w.cxf"), &report);
    EXPECT_TRUE(report.problems.isEmpty()) << report.problems.value(0).reason.toStdString();
    QStringList names;
    for (const auto& colour : colours) names << colour->name;
    EXPECT_EQ(names, c.names);
    ASSERT_FALSE(colours.isEmpty());
    EXPECT_DOUBLE_EQ(colours[0]->GetCoordinates().value(0), c.value);
  }
  CxF3Writer refusing;
  // NaN cannot be written as a number, and it raises a different exception from the one for a
  // missing colour.
  EXPECT_THROW(refusing.create({labColour("Broken", NAN, 1, 2)}, true), UnsupportedOperationException);
}
