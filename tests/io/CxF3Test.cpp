/*
 * Builds small XML documents in memory, hands them to CxF3 and XMLFILE, and checks the colours,
 * conditions and report lines that come back. The text helpers nest: numbers gives the values of a
 * reflectance, reflectance and lab wrap values in elements, object wraps those, and document
 * places the joined objects and the colorSpec elements in a complete file. Report lines name an
 * object by its position counted from 1, so moving an object within a test's document changes the
 * expected places.
 */
#include <gtest/gtest.h>

#include <QStringEncoder>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "io/CxF3.h"
#include "support/TextPrinting.h"

namespace {

// With 31, 0.40 and 0.01 this yields "0.4 0.41 ... 0.7", the last value being 0.40 + 30 * 0.01. A
// step of 0 repeats the first value.
QString numbers(int count, double first, double step) {
  QStringList values;
  for (int i = 0; i < count; ++i) values << QString::number(first + i * step);
  return values.join(u' ');
}

// A CxF3 document with the given objects and ColorSpecification elements.
QByteArray document(const QString& objects, const QString& colorSpecs = {}) {
  // Both texts go into a single arg call, which fills the places in one pass, so a "%2" inside the
  // objects would stay as it is.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
             "<cc:FileInformation><cc:Creator>Tester</cc:Creator><cc:Description>Set</cc:Description></cc:FileInformation>"
             "<cc:Resources><cc:ObjectCollection>%1</cc:ObjectCollection>"
             "<cc:ColorSpecificationCollection>%2</cc:ColorSpecificationCollection></cc:Resources></cc:CxF>")
      .arg(objects, colorSpecs)
      .toUtf8();
}

QString colorSpec(const QString& id, const QString& inner) {
  return QStringLiteral("<cc:ColorSpecification Id=\"%1\">%2</cc:ColorSpecification>").arg(id, inner);
}

QString object(const QString& name, const QString& values, const QString& extra = {}) {
  // The blanks around Standard matter: the first test expects the Tag without them. Every object
  // also carries the same Id "x", while that test expects a 32-character GUID that differs between
  // two objects.
  return QStringLiteral("<cc:Object ObjectType=\" Standard \" Name=\"%1\" Id=\"x\" %3><cc:ColorValues>%2</cc:ColorValues></cc:Object>")
      .arg(name, values, extra);
}

QString reflectance(const QString& attributes, const QString& values) {
  return QStringLiteral("<cc:ReflectanceSpectrum %1>%2</cc:ReflectanceSpectrum>").arg(attributes, values);
}

QString lab(const QString& L, const QString& a, const QString& b, const QString& spec = {}) {
  // Without a spec the attribute is still written, but empty. It stands first in the text yet is
  // filled by %4, the last argument.
  return QStringLiteral("<cc:ColorCIELab ColorSpecification=\"%4\"><cc:L>%1</cc:L><cc:A>%2</cc:A><cc:B>%3</cc:B></cc:ColorCIELab>")
      .arg(L, a, b, spec);
}

}  // namespace

// Five of the eight objects become colours: Ref, Wide and Coarse as spectra, Both and Lab only as
// Lab values. The 35 values of Both name no start wavelength, so its spectrum is reported although
// the object itself is read.
TEST(CxF3, ReadsObjectsInOrderWithTheirSpectraOrLab) {
  // Each value in the first three objects is its wavelength in nm divided by 1000, so a value put
  // at the wrong wavelength shows. Wide runs from 0.360 at 360 nm to 0.360 + 84 * 0.005 = 0.780 at
  // 780 nm. Coarse has a value at every 20 nm only, so its bands in between must be interpolated.
  const QString objects =
      object("Ref", reflectance("StartWL=\"400\"", numbers(31, 0.40, 0.01))) +
      object("Wide", reflectance("StartWL=\"360\" Increment=\"5\"", numbers(85, 0.360, 0.005))) +
      object("Coarse", reflectance("StartWL=\"400\" Increment=\"20\"", numbers(16, 0.40, 0.02))) +
      object("Both", reflectance("", numbers(35, 0.5, 0)) + lab("50", "-3.5", "2")) +
      object("Lab only", lab("60", "1", "2")) + object("Empty L", lab("", "1", "2")) +
      object("Bad A", lab("1", "n/a", "2")) + object("Nothing", "");
  ImportReport report;
  const auto colours = CxF3::ImportCxF(document(objects), QStringLiteral("set.cxf"), &report);
  ASSERT_EQ(colours.size(), 5);
  const int ranges[3][2] = {{400, 700}, {360, 780}, {400, 700}};
  for (int i = 0; i < 3; ++i) {
    const auto spectrum = std::dynamic_pointer_cast<cmSpectral>(colours[i]);
    ASSERT_TRUE(spectrum) << i;
    const QList<double> bands = spectrum->GetCoordinates();
    // Band b lies at 380 + 10 * b nm. Outside the measured range the nearest end value is
    // expected: for Ref, band 0 is 380 nm, clamped to 400, hence 0.400, and band 35 is 730 nm,
    // clamped to 700, hence 0.700. Wide covers all 36 bands, so the clamp changes nothing there.
    for (int b = 0; b < 36; ++b) EXPECT_NEAR(bands[b], std::clamp(380 + 10 * b, ranges[i][0], ranges[i][1]) / 1000.0, 1e-9) << i << " " << b;
  }
  EXPECT_EQ(colours[0]->Tag.toString(), QStringLiteral("Standard"));
  EXPECT_EQ(colours[0]->name, QStringLiteral("Ref"));
  EXPECT_EQ(colours[0]->GUID.size(), 32);
  EXPECT_NE(colours[0]->GUID, colours[1]->GUID);
  const auto both = std::dynamic_pointer_cast<CMLab>(colours[3]);
  ASSERT_TRUE(both);
  EXPECT_DOUBLE_EQ(both->a(), -3.5);
  EXPECT_EQ(both->Illuminant(), QStringLiteral("D50"));
  ASSERT_EQ(report.problems.size(), 5);
  EXPECT_EQ(report.problems[0].place, QStringLiteral("object 4 \"Both\""));  // its spectrum; its Lab is read
  EXPECT_EQ(report.problems[1].place, QStringLiteral("object 6 \"Empty L\""));
  EXPECT_TRUE(report.problems[1].reason.contains(QStringLiteral("empty")));
  EXPECT_TRUE(report.problems[2].reason.contains(QStringLiteral("not a number")));
  EXPECT_EQ(report.problems[4].place, QStringLiteral("file"));
  EXPECT_EQ(report.summary(), QStringLiteral("Read 5 of 8 colours."));
}

TEST(CxF3, RefusesSpectraItCannotPlace) {
  // In steps of 10 nm, 31 values from 420 nm end at 720 nm and leave 400 and 410 nm uncovered. An
  // Increment of 0 would put all values at one wavelength.
  for (const QString& attributes : {QStringLiteral("StartWL=\"420\""), QStringLiteral("StartWL=\"400\" Increment=\"0\"")}) {
    ImportReport report;
    EXPECT_TRUE(CxF3::ImportCxF(document(object("R", reflectance(attributes, numbers(31, 0.5, 0)))), "r.cxf", &report).isEmpty());
    ASSERT_EQ(report.problems.size(), 2);  // the spectrum, then the object
    // The refusal must pass on the reason given for the spectrum, not just say that nothing was
    // read.
    EXPECT_TRUE(report.refusal(QStringLiteral("r.cxf")).contains(report.problems[0].reason));
  }
}

TEST(CxF3, ConditionsAndObserversOfColorSpecElements) {
  // The first two cases also settle which element wins. M3_Polarized beats the filter UVD65, which
  // gives M1 when it stands alone, and Specular_Excluded beats M1_Daylight. The first case nests
  // its elements and the second has them directly under the specification, so both depths must be
  // searched.
  struct Case {
    QString inner;
    QString condition;
    // "x" is what the caller passes in, so it marks the cases where the observer must be left
    // untouched. An Observer element that does not say 10 gives "2", as "4_Degree" and "Degree"
    // show.
    QString observer;
  } cases[] = {
      {"<cc:TristimulusSpec><cc:Observer>10_Degree</cc:Observer></cc:TristimulusSpec>"
       "<cc:MeasurementSpec><cc:Device><cc:DeviceIllumination>M3_Polarized</cc:DeviceIllumination>"
       "<cc:DeviceFilter>UVD65</cc:DeviceFilter></cc:Device></cc:MeasurementSpec>",
       "M3", "10"},
      {"<cc:Observer>4_Degree</cc:Observer><cc:SphereGeometry>Specular_Excluded</cc:SphereGeometry>"
       "<cc:DeviceIllumination>M1_Daylight</cc:DeviceIllumination>",
       "SPEX", "2"},
      {"<cc:SphereGeometry>Other</cc:SphereGeometry>", "M?", "x"},
      {"<cc:DeviceIllumination>M2</cc:DeviceIllumination>", "M2", "x"},
      {"<cc:DeviceIllumination>Filter_UVExcluded</cc:DeviceIllumination>", "M2", "x"},
      {"<cc:DeviceFilter>uvd65 none</cc:DeviceFilter>", "M1", "x"},
      {"<cc:DeviceFilter>None</cc:DeviceFilter>", "M0", "x"},
      {"<cc:Observer>Degree</cc:Observer>", "M?", "2"},
  };
  for (const Case& c : cases) {
    const CxF3 file(document({}, colorSpec("CS1", "<cc:Model>Spectro</cc:Model>" + c.inner)), "s.cxf");
    CxF3::Device device;
    // The identifier is asked for in lower case although the document has "CS1", so this lookup
    // must ignore case.
    EXPECT_EQ(file.GetMConditionFromColorSpecificationWithID(QStringLiteral("cs1"), device), c.condition) << c.inner.toStdString();
    EXPECT_EQ(device, (CxF3::Device{"Spectro", "Unknown"}));
    // None of the cases has an Illuminant element, so the D65 passed in must come back unchanged.
    QString illuminant = QStringLiteral("D65"), observer = QStringLiteral("x");
    file.getIlluminnantAndObserverFromColorSpecification(QStringLiteral("CS1"), illuminant, observer);
    EXPECT_EQ(illuminant, QStringLiteral("D65"));
    EXPECT_EQ(observer, c.observer) << c.inner.toStdString();
  }
  // An identifier that is not found gives "N/A" in the device's second field, whereas a
  // specification found without a serial number gives "Unknown" there.
  const CxF3 none(document({}), "n.cxf");
  CxF3::Device device;
  EXPECT_EQ(none.GetMConditionFromColorSpecificationWithID(QStringLiteral("CS9"), device), QStringLiteral("M?"));
  EXPECT_EQ(device, (CxF3::Device{"Unknown", "N/A"}));
}

TEST(CxF3, LabTakesItsColorSpecElement) {
  // D65 differs from the D50 that a Lab colour without a specification gets in the first test, so
  // the default cannot pass for the value read.
  const QByteArray file = document(object("Red", lab("50", "60", "40", "CS7")),
                                   colorSpec("CS7", "<cc:Illuminant>D65</cc:Illuminant><cc:Observer>10_Degree</cc:Observer>"
                                                        "<cc:Model>Spectro</cc:Model><cc:SerialNumber>42</cc:SerialNumber>"
                                                        "<cc:DeviceIllumination>M2_UVExcluded</cc:DeviceIllumination>"));
  const auto colours = CxF3::ImportCxF(file, QStringLiteral("l.cxf"));
  ASSERT_EQ(colours.size(), 1);
  const auto red = std::dynamic_pointer_cast<CMLab>(colours[0]);
  EXPECT_EQ(red->Illuminant(), QStringLiteral("D65"));
  EXPECT_EQ(red->Observer(), QStringLiteral("10"));
  EXPECT_EQ(red->MeasurementMode, QStringLiteral("M2"));
  EXPECT_EQ(red->DeviceSN, QStringLiteral("42"));
}

TEST(CxF3, RefusesUnsafeOrBrokenXmlAndReadsUtf16) {
  const QString good = QString::fromUtf8(document(object("Grün", lab("50", "1", "2"))));
  QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
  // The declaration is changed along with the bytes, so that the encoding it names is the one in
  // use. replace works in place, hence the copy of the const text.
  QByteArray wide = utf16.encode(QString(good).replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16")));
  const auto colours = CxF3::ImportCxF(wide, QStringLiteral("wide.cxf"));
  ASSERT_EQ(colours.size(), 1);
  EXPECT_EQ(colours[0]->name, QStringLiteral("Grün"));

  // Well formed, with 200 elements inside one another, so it cannot be refused for broken markup.
  QString deep = QStringLiteral("<a>").repeated(200) + QStringLiteral("</a>").repeated(200);
  // The first two entries declare entities: one refers to a local file, the other expands b to
  // eight times the ten letters of a, 80 in all, within an object that has a complete Lab value.
  // The last two are not well formed.
  const QByteArray refused[] = {
      "<?xml version='1.0'?><!DOCTYPE x [<!ENTITY e SYSTEM 'file:///etc/hostname'>]><x>&e;</x>",
      "<?xml version='1.0'?><!DOCTYPE x [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;'>]>"
      "<cc:CxF xmlns:cc='c'><cc:Object Name='&b;'><cc:ColorValues>" + lab("1", "2", "3").toUtf8() +
          "</cc:ColorValues></cc:Object></cc:CxF>",
      deep.toUtf8(),
      "<x><y></x>",
      "not xml",
  };
  for (const QByteArray& bytes : refused) {
    ImportReport report;
    const CxF3 file(bytes, QStringLiteral("bad.cxf"));
    EXPECT_FALSE(file.Ready()) << bytes.left(60).toStdString();
    EXPECT_TRUE(file.name.isEmpty());
    EXPECT_TRUE(CxF3::ImportCxF(bytes, QStringLiteral("bad.cxf"), &report).isEmpty());
    EXPECT_TRUE(report.refused());
    ASSERT_FALSE(report.problems.isEmpty());
  }
}

TEST(XMLFILE, SearchesDictionariesAndLookups) {
  const XMLFILE file("<r xmlns:cc='n'><cc:Object Id='1'><cc:object>inner</cc:object></cc:Object>"
                     "<p><Object Id='2'/></p><c><!-- note -->text</c><Patch>1</Patch><Patch>2</Patch>"
                     "<s Id='5'>5<deep><Illuminant>D50</Illuminant></deep></s></r>",
                     QStringLiteral("f.xml"));
  ASSERT_TRUE(file.Ready());
  const XmlNode& root = *file.data->children.front();
  QList<const XmlNode*> found;
  // With false, the search does not list a match inside another match: the cc:object within the
  // first cc:Object is left out, which makes two instead of three. Prefix and case are ignored,
  // and the Object inside p is found as well.
  XMLFILE::findAllNodesWithName(QStringLiteral("OBJECT"), root, found, false);
  ASSERT_EQ(found.size(), 2);
  EXPECT_EQ(found[1]->attribute(QStringLiteral("Id")), QStringLiteral("2"));
  // The text of c follows a comment, and in that case the expected value is empty.
  EXPECT_EQ(XMLFILE::getNodeTextValue(XMLFILE::GetChildWithName(QStringLiteral("c"), root)), QString());
  EXPECT_EQ(XMLFILE::getNodeTextValue(nullptr), QString());
  EXPECT_EQ(XMLFILE::TextValueForNodeWithName(root, QStringLiteral("patch")), QStringLiteral("1"));

  const auto dictionary = XMLFILE::nodeToDictionary(root);
  // Of two siblings with one name the dictionary keeps the later, so Patch is "2" here, while
  // TextValueForNodeWithName above returned the first, "1". An element's own text lies one level
  // down, under "Text".
  EXPECT_EQ(dictionary->find(QStringLiteral("patch"))->nested->find(QStringLiteral("Text"))->text, QStringLiteral("2"));
  const auto s = XMLFILE::nodeToDictionary(*XMLFILE::GetChildWithName(QStringLiteral("s"), root));
  EXPECT_EQ(s->find(QStringLiteral("id"))->text, QStringLiteral("5"));
  bool found1 = false;
  // The Illuminant sits inside deep inside s, so the lookup has to go down through nested
  // dictionaries.
  EXPECT_EQ(XMLFILE::LookupNestedTextValue(*dictionary, QStringLiteral("illuminant"), QStringLiteral("-"), found1),
            QStringLiteral("D50"));
  EXPECT_TRUE(found1);
  // found1 is still true from the lookup before, so a failed lookup must set it to false itself
  // and not just leave it alone.
  EXPECT_EQ(XMLFILE::LookupNestedTextValue(*dictionary, QStringLiteral("Observer"), QStringLiteral("-"), found1),
            QStringLiteral("-"));
  EXPECT_FALSE(found1);
}

// What the reader took of each object, and every line of its report.
TEST(CxF3, SpectraFollowTheirColorSpecificationAndEveryRefusalIsReported) {
  // This range lies inside a MeasurementSpec and the next directly under the specification. The
  // cases that use them expect both to be found.
  const QString range400 = colorSpec("R400", "<cc:MeasurementSpec><cc:WavelengthRange StartWL=\"400\" Increment=\"10\"/></cc:MeasurementSpec>");
  const QString range380 = colorSpec("R380", "<cc:WavelengthRange StartWL=\"380\" Increment=\"10\"/>");
  const QString rangeBad = colorSpec("RBAD", "<cc:WavelengthRange StartWL=\"four hundred\"/>");
  struct Case {
    const char* what;
    QString values;
    // The first case holds values for 400 to 750 nm. Its 380 nm band repeats the 400 nm value,
    // hence 0.400, and its 730 nm band is 0.730.
    double firstBand;   // of the spectrum read, at 380 nm; NaN when a Lab value was read
    double lastBand;    // at 730 nm
    // In the last case only the first reflectance is reported. The second is usable and is taken;
    // the third, whose 0.9 would show in the bands, neither replaces it nor adds a line.
    QStringList lines;  // the report
  } cases[] = {
      {"36 values from the range's 400 nm", reflectance("ColorSpecification=\"R400\"", numbers(36, 0.400, 0.010)), 0.400,
       0.730, {}},
      {"its own StartWL before the range's", reflectance("ColorSpecification=\"R400\" StartWL=\"380\"", numbers(36, 0.380, 0.010)),
       0.380, 0.730, {}},
      {"31 values from 380 nm miss 700 nm", reflectance("ColorSpecification=\"R380\"", numbers(31, 0.380, 0.010)) + lab("50", "1", "2"),
       NAN, NAN,
       {"object 1 \"O\": The spectrum covers 380 to 680 nm; 400 to 700 nm are needed.",
        "file: 1 of its 1 colours keep only their Lab values: their spectra cannot be read."}},
      {"a range that is no number", reflectance("ColorSpecification=\"RBAD\"", numbers(31, 0.4, 0.01)), NAN, NAN,
       {"object 1 \"O\": Its StartWL \"four hundred\" is not a number.",
        "object 1 \"O\": It has neither a usable reflectance nor a Lab value."}},
      {"the second of three reflectances",
       reflectance("", numbers(35, 0.5, 0)) + reflectance("StartWL=\"400\"", numbers(31, 0.400, 0.010)) +
           reflectance("", numbers(36, 0.9, 0)),
       0.400, 0.700, {"object 1 \"O\": Reflectance 1 of 3: Its reflectance of 35 values names no start wavelength."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportReport report;
    const auto colours = CxF3::ImportCxF(document(object("O", c.values), range400 + range380 + rangeBad), "r.cxf", &report);
    QStringList lines;
    // Comparing whole lists makes an unexpected line fail the test as well as a missing one.
    for (const ImportProblem& problem : report.problems) lines << problem.place + ": " + problem.reason;
    EXPECT_EQ(lines, c.lines);
    // A comparison with NAN is false even for NAN itself, so the marker has to be tested with
    // isnan.
    if (std::isnan(c.firstBand)) {
      // Covers both outcomes without a spectrum: no colour at all for the range that is no number,
      // and a Lab colour where the object has one to fall back on.
      EXPECT_TRUE(colours.isEmpty() || std::dynamic_pointer_cast<CMLab>(colours[0]));
      continue;
    }
    ASSERT_EQ(colours.size(), 1);
    const QList<double> bands = colours[0]->GetCoordinates();
    EXPECT_NEAR(bands.first(), c.firstBand, 1e-9);
    // This is the first value of a spectrum starting at 400 nm and the third of one starting at
    // 380 nm; each case has 0.400 there.
    EXPECT_NEAR(bands[2], 0.400, 1e-9);  // 400 nm
    EXPECT_NEAR(bands.last(), c.lastBand, 1e-9);
  }
}

TEST(CxF3, AnIdenticalColorSpecIdentifierComesBeforeOneInAnotherCase) {
  // SPEC1 stands first on purpose. A search that ignored case from the start would stop there for
  // "spec1" too and give D65 instead of D50. "Spec1" is identical to neither and takes the first
  // that matches without regard to case, SPEC1.
  const QString specs = colorSpec("SPEC1", "<cc:Illuminant>D65</cc:Illuminant><cc:Observer>2_Degree</cc:Observer>") +
                        colorSpec("spec1", "<cc:Illuminant>D50</cc:Illuminant><cc:Observer>10_Degree</cc:Observer>");
  const struct {
    const char* reference;
    const char* illuminant;
    const char* observer;
  } cases[] = {{"spec1", "D50", "10"}, {"SPEC1", "D65", "2"}, {"Spec1", "D65", "2"}};
  for (const auto& c : cases) {
    const auto colours = CxF3::ImportCxF(document(object("O", lab("50", "1", "2", c.reference)), specs), "s.cxf");
    ASSERT_EQ(colours.size(), 1);
    const auto read = std::dynamic_pointer_cast<CMLab>(colours[0]);
    EXPECT_EQ(read->Illuminant(), c.illuminant) << c.reference;
    EXPECT_EQ(read->Observer(), c.observer) << c.reference;
  }
}
