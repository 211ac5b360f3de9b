#pragma once

#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QSlider>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace T7NApp {
class ColorBarRegistry;
}
namespace Tintory {
class Catalogue;
}

#include "controls/CMYKField.h"
#include "controls/CanvasButton.h"
#include "controls/CheckboxLists.h"
#include "colour_views/ColorBar.h"
#include "colour_views/LibraryColors.h"
#include "controls/ListBox.h"
#include "controls/LockingLayout.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/RoundRectangle.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "controls/ThemeLabel.h"
#include "library_server/T7NServerSocket.h"
#include "cloud_libraries/TintoryLibraryList.h"
#include "library_server/popupServerList.h"

class CMCMYK;
class CMColor;
class CMLab;
class ColorBarPatchDefinition;
class PatchSet;
class ServerBookmark;
class SpotColorLibrary;

namespace T7NCM {
class ToleranceSet;
}

// The colour-bar builder: composes patches for the bar in work or picks a stored colour bar, and
// hands the result to its host through its events.
//
// On the left the list of patch types; on the right a page panel of eleven pages, page 0 empty
// and one page for each patch source; the add and save buttons along the bottom. The builder
// keeps no member per control: every control is registered under its name as it is made and
// reached through the accessor of that name, which looks it up afresh on every call. Its work is
// spread over several files: the frame, the layout, then one file per source page; the sections
// below follow them.
class ColorBarBuilder : public QWidget {
  Q_OBJECT
public:
  using Patch = std::shared_ptr<ColorBarPatchDefinition>;
  using Locks = LockingLayout::Locks;

  // The size the layout is designed for; the controls follow the host's size from there.
  static constexpr QSize kDesignSize{1100, 682};
  static constexpr int kPageCount = 11;
  // The note on the substrate page.
  static QString kRelativeSubstrateNote(const QString& language = QString());
  // What each patch type is for, shown under its title.
  static QString kSubstrateDescription(const QString& language = QString());
  static QString kProcessPrimaryDescription(const QString& language = QString());
  static QString kProcessOverprintDescription(const QString& language = QString());
  static QString kProcessGrayDescription(const QString& language = QString());
  static QString kBuildDescription(const QString& language = QString());
  static QString kAdHocSpotDescription(const QString& language = QString());
  static QString kLibraryColorDescription(const QString& language = QString());
  static QString kColorBarDescription(const QString& language = QString());

  // The pages of PagePanel1, one per patch source.
  enum Page {
    kNoTypePage = 0,
    kSubstratePage,
    kAdHocPage,
    kLibraryPage,
    kPrimaryPage,
    kOverprintPage,
    kGrayPage,
    kBuildPage,
    kColorBarPage,
    kServerPage,
    kTintoryPage
  };
  // The rows of AdditionType, the cases of the add button.
  enum Row {
    kSubstrateRow = 0,
    kPrimaryRow,
    kOverprintRow,
    kGrayRow,
    kBuildRow,
    kAdHocRow,
    kLibraryRow,
    kColorBarRow,
    kServerRow,
    kTintoryRow
  };

  // The saved colour bars it lists and stores into, and the cloud catalogue its cloud page loads;
  // both outlive the builder.
  ColorBarBuilder(T7NApp::ColorBarRegistry& colorBars, Tintory::Catalogue& catalogue, QWidget* parent = nullptr);
  ~ColorBarBuilder() override;

  // The builder that opened last; none before any has.
  static ColorBarBuilder* Current();

  // Refills the list of stored colour bars from the application's colour-bar list.
  void LoadColorBars();
  // Refills it only when the application's list no longer matches what it shows.
  void ColorBarListChanged();
  // Whether the page shown can use a measurement.
  bool WantsMeasurement() const;
  // Whether the host listens to the builder event of that name.
  bool IsEventImplemented(const QString& event) const;
  // Brings the page and its title and description in line with the chosen patch type, choosing
  // the substrate when none is chosen yet.
  void checkSelection();
  // Whether a Lab value from a peer (a server or the cloud service) can be a colour at all; the
  // rule of the spot-colour pages (ColorBarBuilderSpots.cpp).
  static bool plausibleLab(const std::shared_ptr<CMLab>& lab);

  // The colours of the chosen server library as last received, in the server's order.
  QList<std::shared_ptr<CMColor>> ServerListedColors;
  // The collection and library chosen on the cloud-service page; none at first.
  Tintory::CollectionPtr CurrentCollection;
  Tintory::LibraryPtr currentTintoryLibrary;

  // The host's bar, asked before anything is added; unset: none.
  std::function<std::shared_ptr<PatchSet>()> GetPatchSet;
  // The bar's tolerances, for turning a CMYK build into Lab; unset: none.
  std::function<std::shared_ptr<T7NCM::ToleranceSet>()> getTolerances;

  // --- The named objects, in the order the builder declares them; none when not registered ---

  CheckboxList* AdditionType() const { return named<CheckboxList>(QStringLiteral("AdditionType")); }
  ThemeLabel* patchTypeLabel() const { return named<ThemeLabel>(QStringLiteral("patchTypeLabel")); }
  PagePanel* PagePanel1() const { return named<PagePanel>(QStringLiteral("PagePanel1")); }
  ThemeLabel* AdHocLabel1() const { return named<ThemeLabel>(QStringLiteral("AdHocLabel1")); }
  OrvelTextField* adHocName() const { return named<OrvelTextField>(QStringLiteral("adHocName")); }
  // 0 cyan, 1 magenta, 2 yellow, 3 black.
  CanvasButton* PrimarySelection(int index) const {
    return named<CanvasButton>(QStringLiteral("PrimarySelection"), index);
  }
  ThemeLabel* PrntingInkLabel1() const { return named<ThemeLabel>(QStringLiteral("PrntingInkLabel1")); }
  ThemeLabel* PrntingInkLabel2() const { return named<ThemeLabel>(QStringLiteral("PrntingInkLabel2")); }
  // 0 red, 1 green, 2 blue.
  CanvasButton* Overprint(int index) const { return named<CanvasButton>(QStringLiteral("Overprint"), index); }
  ThemeLabel* PrntingInkLabel3() const { return named<ThemeLabel>(QStringLiteral("PrntingInkLabel3")); }
  RoundRectangle* BuildSimulation() const { return named<RoundRectangle>(QStringLiteral("BuildSimulation")); }
  OrvelTextField* BuildName() const { return named<OrvelTextField>(QStringLiteral("BuildName")); }
  ThemeLabel* AdHocLabel2() const { return named<ThemeLabel>(QStringLiteral("AdHocLabel2")); }
  ThemeLabel* CyanLabel() const { return named<ThemeLabel>(QStringLiteral("CyanLabel")); }
  QSlider* CyanSlider() const { return named<QSlider>(QStringLiteral("CyanSlider")); }
  CMYKField* CyanValue() const { return named<CMYKField>(QStringLiteral("CyanValue")); }
  CMYKField* MagentaValue() const { return named<CMYKField>(QStringLiteral("MagentaValue")); }
  CMYKField* YellowValue() const { return named<CMYKField>(QStringLiteral("YellowValue")); }
  QSlider* MagentaSlider() const { return named<QSlider>(QStringLiteral("MagentaSlider")); }
  ThemeLabel* MagentaLabel() const { return named<ThemeLabel>(QStringLiteral("MagentaLabel")); }
  ThemeLabel* YellowLabel() const { return named<ThemeLabel>(QStringLiteral("YellowLabel")); }
  QSlider* YellowSlider() const { return named<QSlider>(QStringLiteral("YellowSlider")); }
  CMYKField* BlackValue() const { return named<CMYKField>(QStringLiteral("BlackValue")); }
  QSlider* BlackSlider() const { return named<QSlider>(QStringLiteral("BlackSlider")); }
  ThemeLabel* BlackLabel() const { return named<ThemeLabel>(QStringLiteral("BlackLabel")); }
  LibraryColors* ColorList() const { return named<LibraryColors>(QStringLiteral("ColorList")); }
  OrvelTextField* searchColor() const { return named<OrvelTextField>(QStringLiteral("searchColor")); }
  ThemeLabel* LibraryListTitle1() const { return named<ThemeLabel>(QStringLiteral("LibraryListTitle1")); }
  ThemeLabel* LibraryListTitle() const { return named<ThemeLabel>(QStringLiteral("LibraryListTitle")); }
  ThemeLabel* Description1() const { return named<ThemeLabel>(QStringLiteral("Description1")); }
  ThemeLabel* PrntingInkLabel() const { return named<ThemeLabel>(QStringLiteral("PrntingInkLabel")); }
  CheckBoxListMultiple* GrayPatches() const { return named<CheckBoxListMultiple>(QStringLiteral("GrayPatches")); }
  ThemeLabel* PrntingInkLabel6() const { return named<ThemeLabel>(QStringLiteral("PrntingInkLabel6")); }
  CheckboxList* SubstrateType() const { return named<CheckboxList>(QStringLiteral("SubstrateType")); }
  RoundRectangle* Cyan() const { return named<RoundRectangle>(QStringLiteral("Cyan")); }
  RoundRectangle* Magenta() const { return named<RoundRectangle>(QStringLiteral("Magenta")); }
  RoundRectangle* Yellow() const { return named<RoundRectangle>(QStringLiteral("Yellow")); }
  RoundRectangle* Black() const { return named<RoundRectangle>(QStringLiteral("Black")); }
  ThemeLabel* PrntingInkLabel5() const { return named<ThemeLabel>(QStringLiteral("PrntingInkLabel5")); }
  CheckBoxListMultiple* SelectedTints() const { return named<CheckBoxListMultiple>(QStringLiteral("SelectedTints")); }
  ThemeLabel* LibraryListTitle2() const { return named<ThemeLabel>(QStringLiteral("LibraryListTitle2")); }
  SimpleButton* TenStep() const { return named<SimpleButton>(QStringLiteral("TenStep")); }
  SimpleButton* ClearPrimarySelection() const { return named<SimpleButton>(QStringLiteral("ClearPrimarySelection")); }
  SimpleButton* ReloadLibraries() const { return named<SimpleButton>(QStringLiteral("ReloadLibraries")); }
  SimpleButton* selectGray10Pct() const { return named<SimpleButton>(QStringLiteral("selectGray10Pct")); }
  SimpleButton* SelectGrayClear() const { return named<SimpleButton>(QStringLiteral("SelectGrayClear")); }
  SimpleButton* selectGrayQuarter() const { return named<SimpleButton>(QStringLiteral("selectGrayQuarter")); }
  SimpleButton* clearCMYKTints() const { return named<SimpleButton>(QStringLiteral("clearCMYKTints")); }
  SimpleButton* DeleteColorBarButton() const { return named<SimpleButton>(QStringLiteral("DeleteColorBarButton")); }
  SimpleButton* importColorBar() const { return named<SimpleButton>(QStringLiteral("importColorBar")); }
  ThemeLabel* ServerLibraryListLabel1() const { return named<ThemeLabel>(QStringLiteral("ServerLibraryListLabel1")); }
  OrvelTextField* SelectedServerAddress() const {
    return named<OrvelTextField>(QStringLiteral("SelectedServerAddress"));
  }
  popupServerList* Servers() const { return named<popupServerList>(QStringLiteral("Servers")); }
  SimpleButton* ReloadServerLibraryButton() const {
    return named<SimpleButton>(QStringLiteral("ReloadServerLibraryButton"));
  }
  ListBox* serverLibraryList() const { return named<ListBox>(QStringLiteral("serverLibraryList")); }
  QLineEdit* serverSearchcolor() const { return named<QLineEdit>(QStringLiteral("serverSearchcolor")); }
  LibraryColors* ServerColorLIst() const { return named<LibraryColors>(QStringLiteral("ServerColorLIst")); }
  ThemeLabel* LibraryListTitle5() const { return named<ThemeLabel>(QStringLiteral("LibraryListTitle5")); }
  CheckBoxListMultiple* ServerSelectedSpotTints() const {
    return named<CheckBoxListMultiple>(QStringLiteral("ServerSelectedSpotTints"));
  }
  ThemeLabel* ServerLibraryListLabel2() const { return named<ThemeLabel>(QStringLiteral("ServerLibraryListLabel2")); }
  OrvelTextField* serverUserName() const { return named<OrvelTextField>(QStringLiteral("serverUserName")); }
  OrvelTextField* ServerPassword() const { return named<OrvelTextField>(QStringLiteral("ServerPassword")); }
  OrvelTextField* ColorBarFilter() const { return named<OrvelTextField>(QStringLiteral("ColorBarFilter")); }
  ColorBar* TheColorBar() const { return named<ColorBar>(QStringLiteral("TheColorBar")); }
  ThemeLabel* ServerLibraryListLabel3() const { return named<ThemeLabel>(QStringLiteral("ServerLibraryListLabel3")); }
  ListBox* colorBarList() const { return named<ListBox>(QStringLiteral("colorBarList")); }
  CheckBoxListMultiple* SelectedSpotTints() const {
    return named<CheckBoxListMultiple>(QStringLiteral("SelectedSpotTints"));
  }
  ThemeLabel* Label1() const { return named<ThemeLabel>(QStringLiteral("Label1")); }
  ThemeLabel* Label2() const { return named<ThemeLabel>(QStringLiteral("Label2")); }
  OrvelTextField* TextTintoryEmail() const { return named<OrvelTextField>(QStringLiteral("TextTintoryEmail")); }
  OrvelTextField* TextTintoryPassword() const { return named<OrvelTextField>(QStringLiteral("TextTintoryPassword")); }
  SimpleButton* ButtonReloadTintoryLibrary() const {
    return named<SimpleButton>(QStringLiteral("ButtonReloadTintoryLibrary"));
  }
  LibraryColors* TintoryColors() const { return named<LibraryColors>(QStringLiteral("TintoryColors")); }
  ThemeLabel* ServerColorReferenceListLabel() const {
    return named<ThemeLabel>(QStringLiteral("ServerColorReferenceListLabel"));
  }
  ThemeLabel* ServerLibraryListLabel() const { return named<ThemeLabel>(QStringLiteral("ServerLibraryListLabel")); }
  ThemeLabel* ServerColorReferenceListLabel1() const {
    return named<ThemeLabel>(QStringLiteral("ServerColorReferenceListLabel1"));
  }
  ThemeLabel* ServerLibraryListLabel4() const { return named<ThemeLabel>(QStringLiteral("ServerLibraryListLabel4")); }
  ThemeLabel* LibraryListTitle6() const { return named<ThemeLabel>(QStringLiteral("LibraryListTitle6")); }
  CheckBoxListMultiple* TintoryTInts() const { return named<CheckBoxListMultiple>(QStringLiteral("TintoryTInts")); }
  QLineEdit* serverSearchcolor1() const { return named<QLineEdit>(QStringLiteral("serverSearchcolor1")); }
  SimpleButton* buttonClearTintoryCache() const {
    return named<SimpleButton>(QStringLiteral("buttonClearTintoryCache"));
  }
  TintoryLibraryList* TintoryLibraryList1() const {
    return named<TintoryLibraryList>(QStringLiteral("TintoryLibraryList1"));
  }
  SpotLibraryListBox* libraryList() const { return named<SpotLibraryListBox>(QStringLiteral("libraryList")); }
  ThemeLabel* SelectionTypeLabel() const { return named<ThemeLabel>(QStringLiteral("SelectionTypeLabel")); }
  ThemeLabel* Description() const { return named<ThemeLabel>(QStringLiteral("Description")); }
  T7NServerSocket* LiveSocket() const { return named<T7NServerSocket>(QStringLiteral("LiveSocket")); }
  SimpleButton* addToColorBarButton() const { return named<SimpleButton>(QStringLiteral("addToColorBarButton")); }
  SimpleButton* PrimarySaveButton() const { return named<SimpleButton>(QStringLiteral("PrimarySaveButton")); }

signals:
  void AddPatches(const QList<Patch>& patches);
  void AddPatchSet(const std::shared_ptr<PatchSet>& set);
  void ClosePressed();
  void dismissMe();

protected:
  void showEvent(QShowEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

private:
  T7NApp::ColorBarRegistry& mColorBars;
  Tintory::Catalogue& mCatalogue;

  // The index under which a single control is registered, as opposed to a control-set member.
  static constexpr int kSingle = -1;

  template <class Object>
  Object* named(const QString& name, int index = kSingle) const {
    return dynamic_cast<Object*>(mRegistry.value({name, index}).data());
  }

  // --- Layout (ColorBarBuilderLayout.cpp) ----------------------------------------------------

  void _Layout();
  void CreateControls();
  void _CreateControls0();
  void _CreateControls1();
  void _CreateControls2();
  void _CreateControls3();
  void createBuildEditor();
  void createSecondGroupLists();
  void createSecondGroupButtons();
  void createServerAddressControls();
  void createThirdGroupServerAndColorBars();
  void createThirdGroupCloudService();
  void createCloudServiceLists();
  void orderKeyboardFocus();

  // Registers the object under its name (and index, for a control-set member).
  template <class Object>
  Object* registered(Object* object, const QString& name, int index = kSingle);
  // Registers the control, puts it at its designed frame, given in the builder's coordinates,
  // and locks it to the edges of its parent given.
  template <class Control>
  Control* place(Control* control, const QString& name, const QRect& frame, Locks locks, int index = kSingle);
  // The page of PagePanel1, or for -1 the builder itself.
  QWidget* parentOn(int page);
  ThemeLabel* label(const QString& name, int page, const QRect& frame, Locks locks, const QString& face, int size,
                    const QString& text);
  SimpleButton* button(const QString& name, int page, const QRect& frame, Locks locks);
  CheckBoxListMultiple* tintList(const QString& name, int page, const QRect& frame, Locks locks);
  OrvelTextField* textField(const QString& name, int page, const QRect& frame, Locks locks);
  QLineEdit* searchField(const QString& name, int page, const QRect& frame, Locks locks);
  RoundRectangle* swatch(const QString& name, const QRect& frame);
  QSlider* inkSlider(const QString& name, const QRect& frame);
  CMYKField* inkValue(const QString& name, const QString& ink, const QRect& frame);
  CanvasButton* inkButton(const QString& name, int index, int page, const QRect& frame);

  // --- The frame (ColorBarBuilder.cpp) -------------------------------------------------------

  // The openings of the controls that raise none of their own, in the order they were made.
  void Event_Opening();
  void AdditionType_Opening();
  void AdditionType_SelectionChanged();
  void PagePanel1_PanelChanged(int page);
  void addToColorBarButton_Opening();
  void addToColorBarButton_Pressed();
  void addCase(int row);
  // The selected row of a one-choice list, or -1.
  static int selectedRow(const QListWidget* list);
  std::shared_ptr<PatchSet> patchSet() const { return GetPatchSet ? GetPatchSet() : nullptr; }
  void setAddEnabled(bool enabled);
  void PrimarySaveButton_Opening();
  // Shared by every title label that follows the appearance.
  void TitleLabel_Opening(ThemeLabel* label);
  // Shared by the two search fields.
  void SearchField_Opening(QLineEdit* field);
  // Shared by the user name, e-mail and password fields of the server and the cloud service.
  void LoginField_Opening(OrvelTextField* field, bool password);
  void centerCaption(SimpleButton* button, const QString& caption);

  // --- Rules shared by the spot-colour pages (ColorBarBuilderSpots.cpp) ----------------------

  // Fills a tint list with 100 % down to 1 % and ticks 100 %.
  void spotTintList_Opening(CheckBoxListMultiple* list);
  // The tints ticked in the list, from the top.
  static QList<double> tickedTints(const CheckBoxListMultiple* list);
  // Whether the colours still have to be tested for the bar's light: a server's reference is
  // not, its listed colour was tested before the reference was asked for.
  enum class LightTest { Test, AlreadyTested };
  // The spot patches of the colours at the ticked tints, colour by colour, for the bar; none,
  // after telling the user why, when one colour is refused: all or nothing.
  std::optional<QList<Patch>> spotPatches(const std::shared_ptr<PatchSet>& bar,
                                          const QList<std::shared_ptr<CMColor>>& colours,
                                          const CheckBoxListMultiple* tints, LightTest lightTest = LightTest::Test);
  // Hands the spot patches of the colours to the host in one event, or nothing.
  void addSpotColors(const QList<std::shared_ptr<CMColor>>& colours, const CheckBoxListMultiple* tints);
  void handOver(const QList<Patch>& patches);
  void messageIncompatible(const std::shared_ptr<CMColor>& colour);
  void messageDuplicateSpot(const QString& name, double tint);
  void messageDuplicateName();

  // --- Rules shared by the process pages (ColorBarBuilderProcess.cpp) -----------------------

  // Whether the tolerances' CMYK profile can turn CMYK into Lab and back; else, after telling
  // the user why, false.
  bool profileReady(const std::shared_ptr<T7NCM::ToleranceSet>& tolerances);
  // The first of the new patches whose process CMYK the bar already holds (at two decimals).
  static std::optional<Patch> firstProcessDuplicate(const std::shared_ptr<PatchSet>& bar, const QList<Patch>& patches);
  void messageProfileNotAvailable();
  void messageProfileNotReady();
  void messageDuplicateCMYKValue(const std::shared_ptr<CMCMYK>& cmyk);
  // Whether the bar already holds its one substrate, after telling the user so.
  bool substrateTaken(const std::shared_ptr<PatchSet>& bar);

  // --- Substrate page (ColorBarBuilderSubstrate.cpp) -----------------------------------------

  void addSubstrate();

  void SubstrateType_Opening();
  void SubstrateType_SelectionChanged();

  // --- Ad hoc spot page (ColorBarBuilderAdHoc.cpp) ------------------------------------------

  void addAdHocSpot();

  // --- Library colour page (ColorBarBuilderLibrary.cpp) --------------------------------------

  std::shared_ptr<SpotColorLibrary> currentLibrary() const;
  // Lists the chosen library's colours that the search text finds.
  void showLibraryColors();
  void checkAddSpotButton();
  void addLibraryColors();

  void ColorList_ShowColor(const std::shared_ptr<CMColor>& colour);
  void searchColor_TextChanged();
  void ReloadLibraries_Opening();
  void ReloadLibraries_Pressed();
  void SelectedSpotTints_Opening();
  void SelectedSpotTints_SelectionCountChanged();
  void libraryList_ShowColors();

  // --- Primary and overprint pages (ColorBarBuilderPrimaries.cpp) ----------------------------

  void checkCanAddProcessTints();
  void checkCanAddOverprints();
  void addPrimaries();
  void addOverprints();
  // Hands over the process patches made with the bar's tolerances, all or none: nothing when
  // the bar's CMYK profile is not ready or a patch repeats a process value of the bar.
  void addProcessPatches(const std::function<QList<Patch>(const T7NCM::ToleranceSet&)>& make);
  // Ticks exactly the tints of the primary page's list that pass, and sets the add button.
  void tickPrimaryTints(const std::function<bool(double tint)>& ticked);

  void PrimarySelection_Opening(int index);
  void PrimarySelection_Tapped(int index);
  void Overprint_Opening(int index);
  void Overprint_Tapped(int index);
  void inkButton_Opening(CanvasButton* button, const QString& title, bool first);
  void SelectedTints_Opening();
  void SelectedTints_SelectionCountChanged();
  void TenStep_Opening();
  void TenStep_Pressed();
  void ClearPrimarySelection_Opening();
  void ClearPrimarySelection_Pressed();
  void clearCMYKTints_Opening();
  void clearCMYKTints_Pressed();

  // --- Grey page (ColorBarBuilderGrays.cpp) --------------------------------------------------

  // The grey builds offered, darkest first; new values on every call.
  static QList<std::shared_ptr<CMCMYK>> getCMYKNeutralRamp();
  void checkCanAddNeutralPatches();
  // Ticks exactly the rows whose cyan is wanted.
  void tickGrays(const std::function<bool(double cyan)>& wanted);
  void addGrays();

  void GrayPatches_Opening();
  void GrayPatches_SelectionCountChanged();
  void selectGray10Pct_Opening();
  void selectGray10Pct_Pressed();
  void SelectGrayClear_Opening();
  void SelectGrayClear_Pressed();
  void selectGrayQuarter_Opening();
  void selectGrayQuarter_Pressed();

  // --- CMYK build page (ColorBarBuilderBuild.cpp) --------------------------------------------

  // The four value fields' percentages, as a new value.
  std::shared_ptr<CMCMYK> getCMYKBuild() const;
  // The build's Lab under the bar's tolerances; paper white for no build, none when it cannot
  // be converted.
  std::shared_ptr<CMLab> getLabFromCMYKBuild(const std::shared_ptr<CMCMYK>& cmyk) const;
  void updateLabSimulation();
  void addBuild();

  void BuildSimulation_Opening();
  void Cyan_Opening();
  void Magenta_Opening();
  void Yellow_Opening();
  void Black_Opening();
  void inkSwatch_Opening(RoundRectangle* swatch, const QColor& ink);
  void CyanSlider_ValueChanged();
  void MagentaSlider_ValueChanged();
  void YellowSlider_ValueChanged();
  void BlackSlider_ValueChanged();
  void CyanValue_ValueChanged();
  void MagentaValue_ValueChanged();
  void YellowValue_ValueChanged();
  void BlackValue_ValueChanged();
  void inkSlider_ValueChanged(const QSlider* slider, CMYKField* field);
  void inkValue_ValueChanged(CMYKField* field, QSlider* slider);
  void inkValue_Refused(const CMYKField* field, const QString& ink, const QString& typed);

  // --- Saved colour bar page (ColorBarBuilderColorBars.cpp) ----------------------------------

  void checkCanAddColorBar();
  void addColorBar();
  // Shows the chosen stored bar in the preview and sets the delete and add buttons.
  void UpdateSelectedColorBar();
  // The stored bar of the chosen row; none without one.
  std::shared_ptr<PatchSet> selectedColorBar() const;
  QList<std::shared_ptr<PatchSet>> filteredColorBars() const;
  void fillColorBars(const std::shared_ptr<PatchSet>& keep);

  qint64 TheColorBar_GetMode();
  void ColorBarFilter_TextChanged();
  void colorBarList_Opening();
  void colorBarList_SelectionChanged();
  void DeleteColorBarButton_Opening();
  void DeleteColorBarButton_Pressed();
  void importColorBar_Opening();
  void importColorBar_Pressed();

  // --- Colour-library server page (ColorBarBuilderServer.cpp) --------------------------------

  void CheckAddSpotServerButton();
  void addServerColor();
  // Checks and remembers the login, then asks the server for its libraries.
  void ListRemoteLibraries();
  // Refills the colour list from ServerListedColors through the search text.
  void showServerColors();
  void removeServerLibraries();
  QListWidgetItem* chosenServerLibrary() const;
  void askForWantedServerColoursSoon();
  void addServerReference(const std::shared_ptr<CMColor>& reference);
  // A library was chosen while the client was busy: its colours are still to be asked for.
  bool mServerColoursWanted = false;

  void SelectedServerAddress_Opening();
  void SelectedServerAddress_TextChanged();
  void Servers_ServerSelected(const std::shared_ptr<ServerBookmark>& bookmark);
  void ReloadServerLibraryButton_Opening();
  void ReloadServerLibraryButton_Pressed();
  void serverLibraryList_SelectionChanged();
  void serverSearchcolor_TextChanged();
  void ServerColorLIst_ShowColor(const std::shared_ptr<CMColor>& colour);
  void ServerSelectedSpotTints_Opening();
  void ServerSelectedSpotTints_SelectionCountChanged();
  void serverUserName_Opening();
  void serverUserName_TextChanged();
  void ServerPassword_Opening();
  void ServerPassword_TextChanged();
  bool ServerPassword_KeyDown(const QString& key);
  void LiveSocket_GotLibraries();
  void LiveSocket_GotColors();
  void LiveSocket_CannotReachServer();
  void LiveSocket_GotReference(const std::shared_ptr<CMColor>& colour);
  void LiveSocket_LoginResult(bool accepted, bool admin);
  void LiveSocket_Denied();
  void LiveSocket_PermissionError();

  // --- Cloud colour-library service page (ColorBarBuilderTintory.cpp) ------------------------

  void checkTintoryCanLoad();
  void checkCanAddTintory();
  void addTintoryColors();
  // Keeps the account for the next time: the e-mail in the preferences, the password in the
  // credential store.
  static void rememberTintoryLogin(const QString& email, const QString& password);

  void TextTintoryEmail_Opening();
  void TextTintoryEmail_TextChanged();
  void TextTintoryPassword_Opening();
  void TextTintoryPassword_TextChanged();
  void ButtonReloadTintoryLibrary_Pressed();
  void buttonClearTintoryCache_Pressed();
  void TintoryColors_ShowColor(const std::shared_ptr<CMColor>& colour);
  void TintoryTInts_Opening();
  void TintoryTInts_SelectionCountChanged();
  void serverSearchcolor1_TextChanged();
  void TintoryLibraryList1_Opening();
  void TintoryLibraryList1_ColorsCleared();
  void TintoryLibraryList1_FailedToConnect();
  void TintoryLibraryList1_ShowColors(const QList<Tintory::ColorPtr>& colors);
  void TintoryLibraryList1_Unauthorized();

  QMap<std::pair<QString, int>, QPointer<QObject>> mRegistry;
  bool mOpened = false;
};
