/*
 * Tests T7NApp::ToolboxFile::Import, which reads a semicolon-separated colour export into spectral
 * colour objects. dataLine() builds lines that fit the columns of kHeader, and the fixture's
 * import() writes the text to a temporary file and hands its path over. A refused file shows as an
 * empty list, so the refusal tests check for that, while the others compare names, properties and
 * the reflectances returned by getNM().
 */
#include <QFile>
#include <QLocale>

#include "colour/cmSpectral.h"
#include "io/ColorLibraryCsvImport.h"
#include "support/TempFolder.h"

namespace {

// dataLine() depends on this order: five descriptive fields, 31 bands, then device and note. R400
// is therefore field 5 when counted from 0.
const QString kHeader =
    "Index;Color Name;Illuminant;Observer;Measurement Mode;"
    "R400 nm;R410 nm;R420 nm;R430 nm;R440 nm;R450 nm;R460 nm;R470 nm;R480 nm;R490 nm;"
    "R500 nm;R510 nm;R520 nm;R530 nm;R540 nm;R550 nm;R560 nm;R570 nm;R580 nm;R590 nm;"
    "R600 nm;R610 nm;R620 nm;R630 nm;R640 nm;R650 nm;R660 nm;R670 nm;R680 nm;R690 nm;"
    "R700 nm;Vexo Device;Note";

// One data line in the export's layout: 31 reflectances from `first` rising by 0.01.
QString dataLine(int index, const QString& name, double first = 0.1, const QString& note = "ok") {
  QStringList fields{QString::number(index), name, "D50", "2", "M1"};
  // With the default start R500 is 0.1 + 10 * 0.01, written as 0.2; the refusal cases look for
  // exactly that text to put a bad number in its place.
  for (int i = 0; i < 31; ++i) fields << QString::number(first + 0.01 * i);
  fields << "\"Vexo One\"" << note;
  return fields.join(';');
}

class ColorLibraryCsvImportTest : public TempFolderTest {
protected:
  QList<std::shared_ptr<CMColor>> import(const QByteArray& content) {
    // Calls within a test share one file name. Opening with WriteOnly empties the file, and
    // colours from earlier calls stay usable because the lists hold shared pointers.
    const QString file = path("export.csv");
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
    // Closing writes out buffered bytes; without it Import could open an incomplete file.
    out.close();
    return T7NApp::ToolboxFile::Import(file);
  }
  QList<std::shared_ptr<CMColor>> import(const QStringList& lines, const QString& lineEnd = "\r\n") {
    return import(lines.join(lineEnd).toUtf8());
  }
  static std::shared_ptr<cmSpectral> spectral(const std::shared_ptr<CMColor>& colour) {
    return std::dynamic_pointer_cast<cmSpectral>(colour);
  }
  static QStringList names(const QList<std::shared_ptr<CMColor>>& colours) {
    QStringList result;
    for (const auto& colour : colours) result << colour->name;
    return result;
  }
};

TEST_F(ColorLibraryCsvImportTest, ReadsEveryPropertyAndWidensTheSpectrum) {
  const auto colours = import(
      {"sep=;", "Exported colours", kHeader, dataLine(1, "\"Rubine\"", 0.2, " \"night\" "), dataLine(2, "Cyan")});
  ASSERT_EQ(colours.size(), 2);
  const auto rubine = spectral(colours[0]);
  ASSERT_TRUE(rubine);
  EXPECT_EQ(rubine->name, "Rubine");
  EXPECT_EQ(rubine->DefaultIll, "D50");
  EXPECT_EQ(rubine->DefaultObs, "2");
  EXPECT_EQ(rubine->MeasurementMode, "M1");
  EXPECT_EQ(rubine->DeviceName, "Vexo One");
  EXPECT_EQ(rubine->DeviceSN, "Unknown");
  EXPECT_EQ(rubine->Comment, "night");
  // The file's bands start at 400 and end at 700 nm: 380 and 390 repeat the first reflectance, 730
  // the last. 550 is 15 steps on, so 0.2 + 0.15.
  EXPECT_DOUBLE_EQ(rubine->getNM(380), 0.2);
  EXPECT_DOUBLE_EQ(rubine->getNM(390), 0.2);
  EXPECT_DOUBLE_EQ(rubine->getNM(550), 0.2 + 0.15);
  EXPECT_DOUBLE_EQ(rubine->getNM(700), 0.2 + 0.30);
  EXPECT_DOUBLE_EQ(rubine->getNM(730), 0.2 + 0.30);
  EXPECT_EQ(colours[1]->name, "Cyan");
}

TEST_F(ColorLibraryCsvImportTest, AcceptsTheLayoutVariationsOfTheExport) {
  const QString line = dataLine(1, "Cyan");
  const QMap<QString, QList<std::shared_ptr<CMColor>>> cases{
      {"sep in capitals with blanks", import({"  SEP=;  ", kHeader, line})},
      {"mixed line ends and blank lines",
       import(QString("sep=;\n" + kHeader + "\r\n  \r" + line + "\n\n\r\n").toUtf8())},
      {"byte-order mark", import("\xEF\xBB\xBF" + QString("sep=;\n" + kHeader + "\n" + line).toUtf8())},
      {"header with a lower-case index", import({"sep=;", "title;x", kHeader.toLower(), line})},
  };
  for (auto it = cases.begin(); it != cases.end(); ++it)
    EXPECT_EQ(names(it.value()), QStringList{"Cyan"}) << it.key().toStdString();
}

TEST_F(ColorLibraryCsvImportTest, HeaderColumnsAreFoundByNameInAnyOrder) {
  const auto reordered = import(
      {"sep=;", "Index;Note;Extra;Vexo Device;R400 nm;R550 nm;R700 nm;Measurement Mode;Observer;Illuminant;Color Name",
       "1;n;x;dev;0.5;0.25;0.75;M2;10;\"D65\";Magenta"});
  ASSERT_EQ(reordered.size(), 1);
  const auto magenta = spectral(reordered[0]);
  EXPECT_EQ(magenta->name, "Magenta");
  EXPECT_EQ(magenta->DefaultIll, "\"D65\"") << "the illuminant is taken untouched";
  EXPECT_EQ(magenta->MeasurementMode, "M2");
  EXPECT_TRUE(magenta->getNM(400) < 0) << "three reflectances give a colour without a spectrum";
}

TEST_F(ColorLibraryCsvImportTest, RefusesFilesOfAnotherFormatOrWithAnyBadLine) {
  // Twenty good lines go before the bad one, so an empty result shows that one bad line rejects
  // the whole file, not just itself.
  QStringList twentyGood{"sep=;", kHeader};
  for (int i = 1; i <= 20; ++i) twentyGood << dataLine(i, QString("C%1").arg(i));
  QString header = kHeader;
  const QMap<QString, QStringList> cases{
      {"no sep line", {kHeader, dataLine(1, "Cyan")}},
      {"no header", {"sep=;", dataLine(1, "Cyan")}},
      {"header without data", {"sep=;", kHeader}},
      {"header names with blanks",
       {"sep=;", QString(kHeader).replace("Color Name", " Color Name"), dataLine(1, "Cyan")}},
      {"quoted header names", {"sep=;", QString(kHeader).replace("Note", "\"Note\""), dataLine(1, "Cyan")}},
      {"short last line", twentyGood + QStringList{"21;Short;D50"}},
      {"only the sep line", {"sep=;"}},
      {"a reflectance beyond any number", twentyGood + QStringList{QString(dataLine(21, "Huge")).replace(";0.2;", ";1e999;")}},
      {"a reflectance of nan", twentyGood + QStringList{QString(dataLine(21, "Nan")).replace(";0.2;", ";nan;")}},
      {"a reflectance of inf", twentyGood + QStringList{QString(dataLine(21, "Inf")).replace(";0.2;", ";-inf;")}},
  };
  for (auto it = cases.begin(); it != cases.end(); ++it)
    EXPECT_TRUE(import(it.value()).isEmpty()) << it.key().toStdString();
  // A missing file, a folder and an empty path give an empty list as well, without an exception.
  EXPECT_TRUE(T7NApp::ToolboxFile::Import(path("missing.csv")).isEmpty());
  EXPECT_TRUE(T7NApp::ToolboxFile::Import(root()).isEmpty());
  EXPECT_TRUE(T7NApp::ToolboxFile::Import({}).isEmpty());
}

TEST_F(ColorLibraryCsvImportTest, FieldsAreCutAtEverySemicolon) {
  // A second header is a colour named after the header's column, with zero reflectances; a
  // quoted semicolon still cuts the field and moves the fields after it.
  const auto colours = import({"sep=;", kHeader, kHeader, dataLine(1, "\"Warm;Red\"")});
  ASSERT_EQ(colours.size(), 2);
  EXPECT_EQ(colours[0]->name, "Color Name");
  // Header text such as "R500 nm" is no number and is read as 0, unlike "nan" or "-inf", which
  // refuse the file.
  EXPECT_DOUBLE_EQ(spectral(colours[0])->getNM(500), 0.0);
  EXPECT_EQ(colours[1]->name, "Warm");
  // The closing quote moves into the illuminant field, which keeps its quotes, while the name
  // loses its opening one.
  EXPECT_EQ(spectral(colours[1])->DefaultIll, "Red\"");
}

TEST_F(ColorLibraryCsvImportTest, ReflectancesFollowTheUsersDecimalSeparator) {
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QString line = dataLine(1, "Cyan");
  QStringList fields = line.split(';');
  // Field 5 is R400, read with the comma as 0.25; "n/a" at R410 becomes 0 instead of refusing the
  // file.
  fields[5] = "0,25";
  fields[6] = "n/a";
  const auto colours = import({"sep=;", kHeader, fields.join(';')});
  // The default locale is process-wide. It is restored before the assertions, because a failing
  // ASSERT_EQ leaves the test at once and later tests would run with German number rules.
  QLocale::setDefault(previous);
  ASSERT_EQ(colours.size(), 1);
  EXPECT_DOUBLE_EQ(spectral(colours[0])->getNM(400), 0.25);
  EXPECT_DOUBLE_EQ(spectral(colours[0])->getNM(410), 0.0);
}

}  // namespace
