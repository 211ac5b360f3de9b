// The File menu's text and spreadsheet exports end to end: the real main window on show with the
// QC panel holding a measured job, the menu opened, its item chosen, the save dialog answered,
// and the written files read back with the program's own readers.
#include <QFile>
#include <QMenu>
#include <QStringList>

#include "MainGUIFixture.h"
#include "colour_views/ColorBar.h"
#include "io/Workbook.h"
#include "io/Worksheet.h"
#include "qc/ColorTool.h"

namespace {

QString contentOf(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

}  // namespace

class ExportsRoadTest : public MainGUITest {
protected:
  void SetUp() override {
    MainGUITest::SetUp();
    make();
    qc = static_cast<ColorTool*>(window->tools[Shell::MainGUI::QCPage]);
    ASSERT_TRUE(qc->isVisible());
    // A press check of three spots, one name holding the comma forms' separators and a quote.
    auto job = std::make_shared<PatchSet>();
    job->Name = QStringLiteral("Press check");
    const QStringList names = {QStringLiteral("Orange, \"warm\"; 2"), QStringLiteral("Green"), QStringLiteral("Blue")};
    for (int i = 0; i < names.size(); ++i) {
      auto patch = ColorBarPatchDefinition::CreateGenericReference(spectrum(inkBands(620 - 90 * i, 1)), 100);
      patch->Title = names[i];
      job->addPatch(patch, false);
      patch->setSampleValue(spectrum(inkBands(620 - 90 * i, 0.9)));
    }
    qc->TheColorBar()->setPatchSet(job);
  }

  // Opens the File menu, as the user does before choosing, and chooses the Export item.
  void chooseExport(const char* item, const QString& saveAs) {
    answer(QStringLiteral("save-file"), saveAs);
    QMenu* file = MenuItems::find(QStringLiteral("FileMenu"))->menu();
    file->popup(window->mapToGlobal(QPoint(10, 10)));
    QAction* action = MenuItems::find(QString::fromLatin1(item));
    ASSERT_TRUE(action->isEnabled()) << item;
    action->trigger();
    file->hide();
  }

  ColorTool* qc = nullptr;
};

TEST_F(ExportsRoadTest, TheTabCsvAndSpreadsheetExportsOfTheFileMenuReadBack) {
  const QString tab = path("out/results.txt"), csv = path("out/results.csv"), book = path("out/report.xlsx");
  ASSERT_TRUE(QDir().mkpath(path("out")));
  chooseExport("ExportkSaveTabDelim", tab);
  chooseExport("ExportSaveCSV", csv);
  chooseExport("ExportSaveMSExcel", book);
  EXPECT_TRUE(asked().isEmpty()) << asked().join(", ").toStdString();

  const QStringList lines = contentOf(tab).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 4);
  for (const QString& line : lines) EXPECT_EQ(line.count(u'\t'), 99);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Name\tType\tTint\tTV\tCyan")));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Orange, \"warm\"; 2\tSpot\t100.0\t100.0\t\t")));
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Blue\tSpot")));

  const QString comma = contentOf(csv);
  EXPECT_TRUE(comma.startsWith(QStringLiteral("\r\nName,Type,Tint,TV,Cyan")));
  EXPECT_TRUE(comma.contains(QStringLiteral("\r\n\"Orange, \"\"warm\"\"; 2\",Spot,100.0,100.0,")));
  EXPECT_EQ(comma.count(QStringLiteral("\r\n")), 4);

  const auto workbook = ExcelReader::Workbook::Open(book);
  ASSERT_TRUE(workbook);
  const auto sheet = workbook->Worksheet(0);
  EXPECT_EQ(sheet->Name(), "Results");
  EXPECT_EQ(sheet->CellValue(2, 0), "Name");
  EXPECT_EQ(sheet->CellValue(2, 1), QStringLiteral("Orange, \"warm\"; 2"));
  EXPECT_EQ(sheet->CellValue(2, 3), "Blue");
  EXPECT_EQ(sheet->CellValue(2 + 21, 2), "Pass");
  EXPECT_FALSE(sheet->CellValue(2 + 18, 2).isEmpty()) << "the colour difference";
  EXPECT_EQ(sheet->CellValue(2, 5), "Measurement info");
}
