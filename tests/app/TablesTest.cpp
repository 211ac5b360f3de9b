// The fixed tables of the shell: menu items, file types, version text and theme colours.
#include <QAction>
#include <QMap>
#include <functional>
#include <QMenu>

#include "AppFixture.h"
#include "colour/T7NGUI.h"
#include "controls/FileTypes.h"
#include "platform/Appearance.h"

namespace {

// "name|caption|shortcut|auto" of every item of a menu, in order, separators as "-".
QStringList itemsOf(const QString& menuName) {
  // The name must belong to an item that has a menu, since the result of find() is used at once.
  // The row for a plain item such as FileSave ends in a bare bar, "FileSave|Save|Ctrl+S|", because
  // its autoEnabled property is not true.
  QStringList items;
  // QMenu::actions() gives separators along with the items, in menu order, so a moved separator
  // changes the list just as a moved item does.
  for (QAction* action : MenuItems::find(menuName)->menu()->actions())
    items << QStringLiteral("%1|%2|%3|%4")
                 .arg(action->objectName(), action->isSeparator() ? "-" : action->text(),
                      action->property("shortcutText").toString(),
                      action->property("autoEnabled").toBool() ? "auto" : "");
  // A submenu shows up only as the row of its own item. Its contents need a further call with that
  // item's name, as the test below makes for FileExport.
  return items;
}

}  // namespace

// Whole lists are compared, so an item that is added, dropped, moved, renamed or given another
// shortcut fails here and the table has to be changed with the menu.
TEST_F(AppTest, MenuBarHoldsEveryItemInOrder) {
  app();
  QStringList top;
  for (QAction* action : MenuItems::applicationMenuBar()->actions()) top << action->objectName();
  EXPECT_EQ(top, (QStringList{"FileMenu", "EditMenu", "ToolsMenu", "HelpMenu"}));
  EXPECT_EQ(itemsOf("FileMenu"),
            (QStringList{"FileSave|Save|Ctrl+S|", "FileSaveColorBar|Save color bar template|Ctrl+Shift+S|",
                         "UntitledSeparator0|-||auto", "FileImportresultsfromfile|Import QC results|Ctrl+O|",
                         "FilekImportCGATs|Import patches from CGATS|Ctrl+Shift+O|",
                         "FileMigrateQVD1|Migrate from Vexo Orvel 1...||auto", "FileExport|Export||auto",
                         "UntitledSeparator4|-||auto", "FileResumemeasurements|Resume measurements|Ctrl+R|auto",
                         "UntitledSeparator|-||auto", "FilePageSetup|Page Setup...|Ctrl+Shift+P|auto",
                         "FilePrint|Print|Ctrl+P|auto", "FileDirectPrint|Direct Print|Ctrl+Alt+P|auto",
                         "UntitledSeparator5|-||auto", "FileQuit|Exit||auto"}));
  EXPECT_EQ(itemsOf("FileExport"),
            (QStringList{"ExportExportQCResults|QC results|Ctrl+Shift+E|",
                         "ExportExportColorBarTemplate|Color bar template|Ctrl+Alt+S|", "ExportLibrary|Library||",
                         "UntitledSeparator2|-||auto", "ExportSaveToCXF|CxF3||", "ExportSaveMSExcel|MS Excel||",
                         "ExportASE|ASE||", "UntitledSeparator3|-||auto", "ExportSaveCSV|CSV||",
                         "ExportkSaveTabDelim|Tab delimited text||"}));
  EXPECT_EQ(itemsOf("EditMenu"),
            (QStringList{"EditUndo|Undo|Ctrl+Z|auto", "EditSeparator1|-||auto", "EditCut|Cut|Ctrl+X|auto",
                         "EditCopy|Copy|Ctrl+C|auto", "EditPaste|Paste|Ctrl+V|auto", "EditClear|Delete||auto",
                         "EditSeparator2|-||auto", "EditSelectAll|Select All|Ctrl+A|auto",
                         "UntitledSeparator1|-||auto", "EditApplySCCA|Apply SCCA||", "EditUpdatereferences|Update references||"}));
  EXPECT_EQ(itemsOf("ToolsMenu"),
            (QStringList{"MenuEnableAdminLock|Enable admin lock||", "MenuDisableAdminLock|Disable admin lock||",
                         "menuSetAdminLockPassword|Set admin lock password||",
                         "menuRemoveAdminLockPassword|Remove admin lock password||"}));
  // The Help menu must exist though it holds nothing: itemsOf() goes through its menu before it
  // can find the list empty.
  EXPECT_TRUE(itemsOf("HelpMenu").isEmpty());
}

TEST_F(AppTest, MenuItemsAreFoundByNameWithoutRegardToCaseAndAreLive) {
  app();
  // The table of the Tools menu spells this name with a small m. Comparing pointers shows that the
  // lookup returns the very action the accessor hands out, not a copy.
  EXPECT_EQ(MenuItems::find("MenuSetAdminLockPassword"), menuSetAdminLockPassword());
  menuSetAdminLockPassword()->setEnabled(true);
  // The accessor is called anew, so the enabled state must have been kept in one shared action
  // between the two calls.
  EXPECT_TRUE(menuSetAdminLockPassword()->isEnabled());
  EXPECT_EQ(MainMenuBar::instance(), MenuItems::applicationMenuBar()) << "one bar, built once";
}

// Two enabled items with one key would make Qt run neither, whichever menus enable them.
TEST_F(AppTest, EveryShortcutOfTheMenuBarIsGivenOnceAndStaysWhateverIsEnabled) {
  app();
  // Key to the names of the items that carry it. A clash shows as a list of two names, which the
  // loop further down prints.
  QMap<QKeySequence, QStringList> owners;
  // A lambda held by auto could not call itself, so std::function is used. It captures itself by
  // reference and must not outlive this test body.
  std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
    for (QAction* action : actions) {
      // Submenus are walked first, and the item that opens one is then checked like the others, so
      // the items under FileExport share one map with those of the bar.
      if (action->menu()) collect(action->menu()->actions());
      // Enabling comes before the shortcut is read: a shortcut that was taken away or altered on
      // enabling would fail the next check.
      action->setEnabled(true);
      // An item without a shortcut passes too, as its empty text makes an empty key sequence.
      EXPECT_EQ(action->shortcut(), QKeySequence(action->property("shortcutText").toString())) << action->objectName().toStdString();
      // shortcuts() also lists alternative keys, so a clash on a secondary key is caught as well.
      // Items without keys add nothing to the map.
      for (const QKeySequence& key : action->shortcuts()) owners[key] << action->objectName();
    }
  };
  collect(MenuItems::applicationMenuBar()->actions());
  // Keeps the loop below from passing on an empty map. The tables above hold 8 keys in the File
  // menu, 2 in its Export submenu and 5 in the Edit menu, which makes 15.
  EXPECT_GE(owners.size(), 15);
  for (auto key = owners.cbegin(); key != owners.cend(); ++key)
    EXPECT_EQ(key.value().size(), 1) << key.key().toString().toStdString() << ": " << key.value().join(", ").toStdString();
  // The loop above proves only that a key has one owner. These two lines fix which item that is.
  EXPECT_EQ(owners.value(QKeySequence("Ctrl+Shift+S")), QStringList{"FileSaveColorBar"});
  EXPECT_EQ(owners.value(QKeySequence("Ctrl+Shift+E")), QStringList{"ExportExportQCResults"});
}

TEST(FileTypesTest, FourteenTypesWithTheirExactFieldsAndFilters) {
  // The types exist only between _Initialize() and reset(), so both the table and the accessors
  // used below depend on this call.
  FileTypes::_Initialize();
  QStringList rows;
  for (const FileTypes::Type& type : FileTypes::registered())
    rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                .arg(type->DisplayName, type->Extensions, type->MacType, type->IsImported ? "imported" : "own",
                     type->ConformsTo, type->UTI);
  // Rows follow the order of registration. The comma that starts ", public.data" is part of the
  // stored value, and the Excel row ends in a bar because its UTI is empty.
  EXPECT_EQ(rows, (QStringList{
                      "CxF3|cxf|CXF|imported|, public.data|public.cxf",
                      "Vexo Measured Sheet|vexom|VEXOM|own|, public.data|com.vexo.orvel2-Vexo-Measured-Sheet",
                      "Vexo Color Bar Template|vexob|VEXOB|own|, public.data|com.vexo.orvel2-Vexo-Color-Bar-Template",
                      "ICC Profile|icc;icm|????|imported|, public.data|public.icc",
                      "special/any|.*|????|imported|, public.data|public.data",
                      "text/plain|.txt;.csv|TEXT|imported|public.data, public.content|public.text",
                      "application/pdf|.pdf|PDF |imported|public.data, public.composite-content|com.adobe.pdf",
                      "vexo|vexo|VEXO|own|, public.data|com.vexo.orvel2-vexo-spot-library",
                      "ASE|.ase|ASEF|imported|public.data, public.composite-content|com.adobe.ase",
                      "MIF|mif|MIF|imported|, public.data|public.mif",
                      "Excel|.xlsx|xlsx|imported|, public.data|",
                      "ACO|.aco|8BCO|imported|public.data, public.composite-content|com.adobe.aco",
                      "image/jpeg|.jfif;.jpe;.jpeg;.jpg|JPEG|imported|public.image, public.data|public.jpeg",
                      "image/png|.png|PNGf|imported|public.image, public.data|public.png"}));
  // These two fields are left out of the rows above because they are empty for every type.
  for (const FileTypes::Type& type : FileTypes::registered()) {
    EXPECT_TRUE(type->MIMEType.isEmpty());
    EXPECT_TRUE(type->MacCreator.isEmpty());
  }
  EXPECT_EQ(FileTypes::CxF3(), FileTypes::CxF3());
  // Case is ignored, and the second extension of ".txt;.csv" counts as much as the first. ICC
  // lists "icc;icm" without dots and matches in the same way.
  EXPECT_TRUE(FileTypes::Text()->matches("values.CSV"));
  EXPECT_TRUE(FileTypes::ICC()->matches("press.icm"));
  EXPECT_TRUE(FileTypes::VexoOrvelMeasuredSheet()->matches("job.vexom"));
  // The whole extension has to agree: "vexo" is only the beginning of "vexom" and must not match
  // it.
  EXPECT_FALSE(FileTypes::VexoOrvelSpotColorLibrary()->matches("job.vexom"));
  // join() strings display names together with semicolons, so Text appears as "text/plain" and not
  // by its accessor's name.
  const QString libraryImport = FileTypes::join({FileTypes::CxF3(), FileTypes::VexoOrvelSpotColorLibrary()});
  EXPECT_EQ(libraryImport, "CxF3;vexo");
  EXPECT_EQ(FileTypes::join({FileTypes::CxF3(), FileTypes::Text(), FileTypes::VexoOrvelSpotColorLibrary()}),
            "CxF3;text/plain;vexo");
  // The joined text is turned back into types by name, and each gives one dialog filter made from
  // its display name and extensions.
  EXPECT_EQ(FileTypes::nameFilters(libraryImport), (QStringList{"CxF3 (*.cxf)", "vexo (*.vexo)"}));
  EXPECT_TRUE(FileTypes::passes(libraryImport, "swatches.vexo"));
  // ASE is a registered type, but the filter text does not name it, so the file is refused.
  EXPECT_FALSE(FileTypes::passes(libraryImport, "swatches.ase"));
  // Has to stay last, since the accessors give null afterwards.
  FileTypes::reset();
  EXPECT_EQ(FileTypes::CxF3(), nullptr);
}

TEST(VersionTextTest, StageWordAndBuildNumber) {
  struct Case {
    AppVersion version;
    const char* text;
  };
  AppVersion withoutBuild;
  // A build number of 0 drops the brackets altogether instead of showing "(0)".
  withoutBuild.NonReleaseVersion = 0;
  // The shown text is put together from the numbers, padded to four and two digits: 7, 1, 2
  // becomes "0007.01.02", although the text stored beside them is "7.1.2".
  AppVersion beta{7, 1, 2, 0, AppVersion::Stage::Beta, "7.1.2"};
  // With both a build number and a stage, the stage word comes last, as in "(9) dev".
  AppVersion development{2026, 1, 2, 9, AppVersion::Stage::Development, "2026.1.2"};
  for (const Case& c : {Case{AppVersion(), "Version 2026.11.13 (235)"}, Case{withoutBuild, "Version 2026.11.13"},
                        Case{beta, "Version 0007.01.02 beta"}, Case{development, "Version 2026.01.02 (9) dev"}})
    EXPECT_EQ(T7NExtensions::applicationVersion(c.version), c.text);
}

TEST(ThemeColoursTest, LightAndDarkValuesOfEveryGroup) {
  // The groups are fetched into the table just below, so the colours must be loaded before it is
  // built.
  T7NGUI::loadColors();
  struct Row {
    const char* name;
    std::shared_ptr<const T7NGUI::ColorGroup> group;
    const char* light;
    const char* dark;
  };
  // Some groups change with the mode and some do not: SmartBlack goes from #010101 to #ffffff,
  // while allBlack is #010101 in both.
  const QList<Row> rows = {
      {"SmartBlack", T7NGUI::SmartBlack(), "#010101", "#ffffff"},
      {"SmartWhite", T7NGUI::SmartWhite(), "#fefefe", "#010101"},
      {"allBlack", T7NGUI::allBlack(), "#010101", "#010101"},
      {"allWhite", T7NGUI::allWhite(), "#fefefe", "#fefefe"},
      {"smartGray", T7NGUI::smartGray(), "#dcdcdc", "#969696"},
      {"SmartDarkGray", T7NGUI::SmartDarkGray(), "#7f7f7f", "#7f7f7f"},
      {"BorderColor", T7NGUI::BorderColor(), "#7c7c7c", "#7c7c7c"},
      {"BackgroundColor", T7NGUI::BackgroundColor(), "#f2f2f2", "#2f2f2f"},
      {"SmartButtonSelected", T7NGUI::SmartButtonSelected(), "#626262", "#d0d0d0"},
      {"ColorPass", T7NGUI::ColorPass(), "#148e02", "#148e02"},
      {"ColorPassContrast", T7NGUI::ColorPassContrast(), "#fefefe", "#fefefe"},
      {"ColorFail", T7NGUI::ColorFail(), "#ce0000", "#ce0000"},
      {"ColorFailContrast", T7NGUI::ColorFailContrast(), "#fefefe", "#fefefe"},
      {"ColorCaution", T7NGUI::ColorCaution(), "#d98e00", "#d98e00"},
      {"ColorCautionContrast", T7NGUI::ColorCautionContrast(), "#010101", "#010101"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Ends the test at a missing group, before the pointer is used.
    ASSERT_NE(row.group, nullptr);
    Appearance::setDarkModeOverride(false);
    EXPECT_EQ(row.group->color().name(), row.light);
    // The same group object is asked again after the switch, so it must choose its value at each
    // color() call and not when it was fetched.
    Appearance::setDarkModeOverride(true);
    EXPECT_EQ(row.group->color().name(), row.dark);
  }
  // The override is static state that would carry over into whatever runs next in this process.
  Appearance::clearDarkModeOverride();
}
