#pragma once

#include <QList>
#include <QString>
#include <array>
#include <memory>

#include "controls/LockingLayout.h"

class CMColor;
class CMLab;
class CanvasButton;
class ColorBarPatchDefinition;
class LibraryColors;
class ListBox;
class MeasurementCompare;
class OrvelTextField;
class PagePanel;
class ServerBookmark;
class SimpleButton;
class SpotColorLibrary;
class SpotLibraryListBox;
class T7NServerSocket;
class ThemeLabel;
class cmSpectral;
class cmSpectralSet;
class popupServerList;
namespace QVDPortal {
class PortalState;
}

// The library lookup of the tools panel (first page): the colours of a library nearest the last
// reading, from the colour libraries on this computer (page 0) or from a colour-library server
// on the network (page 1), with a chosen colour shown against the reading in the comparison
// view. Only the latest reading is held; the sample button removes it.
//
// The tool's work is spread over three files: the layout, the local source with the reading,
// and the server source.
class LibraryLookupControl : public QWidget {
  Q_OBJECT
public:
  static constexpr QSize kDesignSize{1500, 736};
  static constexpr int kLocalPage = 0;
  static constexpr int kServerPage = 1;

  // The portal state is the one whose workspace libraries the local source lists; it outlives the tool.
  explicit LibraryLookupControl(QVDPortal::PortalState& portal, QWidget* parent = nullptr);
  ~LibraryLookupControl() override;

  // --- The reading and the local source (LibraryLookupControl.cpp) -----------------------------

  // A reading the tools panel received while this tool is on show. Always true: the reading
  // counts as taken, also when it could not be used.
  bool SetMeasurement(const cmSpectralSet& measurement);
  // Hands the patch to the comparison view; none empties it.
  void ShowComparison(const std::shared_ptr<ColorBarPatchDefinition>& patch);
  // The library picked in the local list; none without a pick.
  std::shared_ptr<SpotColorLibrary> CurrentLibrary() const;

  std::shared_ptr<CMLab> measurementSample;        // under the tolerance set's light; none: no sample
  std::shared_ptr<cmSpectral> measurementSpectral;  // of the tolerance set's condition
  QList<std::shared_ptr<CMColor>> ServerListedColors;  // of the chosen server library, in its order
  // What the comparison view was last given.
  std::shared_ptr<ColorBarPatchDefinition> ShownComparison;

  // --- The server source (LibraryLookupControlServer.cpp) --------------------------------------

  // Checks, remembers and hands over the login, then asks the server for its libraries.
  void ListRemoteLibraries();

  // --- Controls (LibraryLookupControlLayout.cpp) -----------------------------------------------

  PagePanel* PagePanel1 = nullptr;
  SimpleButton* ReloadServerLibraryButton = nullptr;
  OrvelTextField* SelectedServerAddress = nullptr;
  ThemeLabel* ServerColorReferenceListLabel = nullptr;
  ListBox* serverLibraryList = nullptr;
  ThemeLabel* ServerLibraryListLabel = nullptr;
  ThemeLabel* ServerLibraryListLabel2 = nullptr;
  popupServerList* Servers = nullptr;
  OrvelTextField* serverSearchcolor = nullptr;
  OrvelTextField* serverUserName = nullptr;
  ThemeLabel* ServerLibraryListLabel1 = nullptr;
  LibraryColors* ServerColorLIst = nullptr;
  OrvelTextField* searchColor = nullptr;
  ThemeLabel* LibraryListTitle1 = nullptr;
  ThemeLabel* LibraryListTitle = nullptr;
  SimpleButton* ReloadLibraries = nullptr;
  LibraryColors* ColorList = nullptr;
  ThemeLabel* ServerLibraryListLabel3 = nullptr;
  OrvelTextField* ServerPassword = nullptr;
  SpotLibraryListBox* libraryList = nullptr;
  T7NServerSocket* LiveSocket = nullptr;
  SimpleButton* SampleButton = nullptr;
  std::array<CanvasButton*, 2> LibrarySource{};
  ThemeLabel* LibraryListTitle2 = nullptr;
  MeasurementCompare* MeasurementCompare1 = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  using Locks = LockingLayout::Locks;

  QVDPortal::PortalState& mPortal;

  // --- Layout ----------------------------------------------------------------------------------

  void CreateControls();
  void createServerLoginControls();
  void createServerListControls();
  void createLocalControls();
  void createSourceControls();
  void connectServerHandlers();
  template <class Control>
  Control* place(Control* control, const QString& name, const QRect& frame, Locks locks);
  QWidget* parentOn(int page) const;
  ThemeLabel* label(const QString& name, int page, const QRect& frame, Locks locks, const QString& face, int size,
                    const QString& text);
  OrvelTextField* textField(const QString& name, int page, const QRect& frame, Locks locks);
  SimpleButton* button(const QString& name, QWidget* parent, const QRect& frame, Locks locks);
  LibraryColors* colourList(const QString& name, const QRect& frame);
  ListBox* libraryNames(const QRect& frame);

  // --- The reading and the local source --------------------------------------------------------

  void Opening();
  void showLibraryColors();
  void showServerColors();
  void showSample();
  static std::shared_ptr<CMLab> expectedReading();
  QString sampleText() const;
  std::shared_ptr<CMColor> nearestShownColour() const;
  void reportMeasurementSoon(const std::shared_ptr<CMColor>& nearest);
  void searchColor_TextChanged();
  void libraryList_ShowColors();
  void ReloadLibraries_Opening();
  void ReloadLibraries_Pressed();
  void ColorList_ShowColor(const std::shared_ptr<CMColor>& colour);
  void SampleButton_Pressed();
  void LibrarySource_Opening(int index);
  void LibrarySource_Tapped(int index);
  void markSource(int index);

  // --- The server source -----------------------------------------------------------------------

  void SelectedServerAddress_Opening();
  void serverUserName_Opening();
  void ServerPassword_Opening();
  void ReloadServerLibraryButton_Opening();
  void ReloadServerLibraryButton_Pressed();
  void Servers_ServerSelected(const std::shared_ptr<ServerBookmark>& bookmark);
  void SelectedServerAddress_TextChanged();
  void serverUserName_TextChanged();
  void ServerPassword_TextChanged();
  void serverLibraryList_SelectionChanged();
  void serverSearchcolor_TextChanged();
  bool ServerColorLIst_CellPressed(int row);
  void LiveSocket_GotLibraries();
  void LiveSocket_GotColors();
  void LiveSocket_GotReference(const std::shared_ptr<CMColor>& colour);
  void LiveSocket_LoginResult(bool accepted, bool admin);
  void LiveSocket_Denied();
  void LiveSocket_PermissionError();
  void LiveSocket_CannotReachServer();
  void removeServerLibraries();
  QString chosenServerLibrary() const;

  // The local colour last compared, with the reading it was compared with.
  struct LocalComparison {
    std::shared_ptr<CMColor> colour;
    std::shared_ptr<cmSpectral> sample;
    std::shared_ptr<ColorBarPatchDefinition> patch;
  };
  LocalComparison mLocalComparison;
  bool mOpened = false;
};
