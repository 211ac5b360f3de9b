#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

#include "colour_views/PanelMeasurementListener.h"
#include "controls/AwareContainer.h"
#include "controls/LockingLayout.h"
#include "instruments/MeasurementContainer.h"
#include "settings/AdminLock.h"

class CMColor;
class ColorContainer;
class LibraryColors;
class MeasurementButton;
class OrvelTextArea;
class OrvelTextField;
class PagePanel;
class QTimer;
class RoundRectangle;
class SimpleButton;
class SpectralCurveWidget;
class SpotColorLibrary;
class SpotLibraryListBox;
class ThemeLabel;
namespace QVDPortal {
class PortalClient;
class PortalState;
}

// The library manager page of the main window: the colour libraries on the left, the colours of
// the chosen library in the middle, one colour's details on the right, and the buttons that
// create and remove libraries and add, measure, import and remove colours. While the
// administrator lock is on, a cover with the lock text and the unlock button hides all of it.
//
// Every change goes through the colour-library store, which asks the portal first for a
// workspace library; the page is disabled while such a call waits, so that nothing re-enters it.
// The page reads the selected workspace and its rights from the portal state it was given.
class LibraryManager : public AwareContainer, public MeasurementContainer, public AdminLock::iAdminLock {
  Q_OBJECT
public:
  explicit LibraryManager(QVDPortal::PortalClient& client, QWidget* parent = nullptr);
  ~LibraryManager() override;

  // --- Measuring (LibraryManagerEditing.cpp) -----------------------------------------------------

  // True when this page's measure button is the one pressed last.
  bool RequestedMeasurement() override;
  // The spectrum of the current measurement condition becomes "Untitled color" of the library.
  void SetMeasurement(const cmSpectralSet& measurement) override;
  // A strip scan is accepted and dropped.
  void SetScan(const QList<cmSpectralSet>& scan) override;
  // Presses the measure button as the user would.
  void remoteMeasurementCalled();
  // Measures into the current library, or offers the due calibration instead.
  void MeasureNow();

  // --- Page state (LibraryManager.cpp) -------------------------------------------------------------

  // The cover while locked, the library page while not.
  void AdninLockedStatusChanged(bool locked) override;
  // Asked of the library list every time: never cached.
  std::shared_ptr<SpotColorLibrary> CurrentLibrary() const;
  // A workspace is selected whose libraries the signed-in account may change.
  bool CanImportLibraryToSelectedWorkspace() const;
  // Centres the details in the room right of the colour list.
  void centerRightSide();
  // Centres the unlock button in the page and puts the lock text 10 pixels above it.
  void doPositionButtonUnlock();
  // Selects and scrolls to a row of the library list; rows it does not have are ignored.
  void setRow(const QVariant& row);
  // Enables and disables the page's menu items while the page is on show.
  void Event_MenuBarSelected();

  // --- Colours and details (LibraryManagerColors.cpp) ---------------------------------------------

  // The current library's colours that the colour search finds, the first one selected.
  void doShowColors();
  // Every colour of the current library (no search), the last one of that name selected; a
  // blank name keeps the selected colour selected.
  void showLibraryColors(const QString& name);
  // The details page that fits the selection, filled from currentColor.
  void showCurrentColor();
  void checkSaveColorButton();

  // --- Libraries (LibraryManagerEditing.cpp) ------------------------------------------------------

  // "Untitled library", numbered from 2 when taken, in the selected workspace.
  void AddNewLibrary();

  // --- Imports, exports, clipboard (LibraryManagerImports.cpp, LibraryManagerExports.cpp, LibraryManagerClipboard.cpp)

  // A CxF3 or library file chosen by the user becomes a new library of the selected workspace.
  void ImportColors_Pressed();
  // The swatch and named-colour profile readers, under the current library's conditions; no
  // command calls them.
  QList<std::shared_ptr<CMColor>> ImportFromAdobe(const QString& file) const;
  QList<std::shared_ptr<CMColor>> importSpotFromICC(const QString& file) const;
  // The menu's exports and paste: false when the page is not on show, else true.
  bool _ExportASE_Action();
  bool _ExportLibrary_Action();
  bool _ExportSaveToCXF_Action();
  bool _EditPaste_Action();
  // "~" typed in the colour list copies its selected colours; true when the clipboard was written.
  bool ColorList_KeyDown(const QString& key);
  QString ExportLibraryFileName(const QString& extension) const;
  void moveFileTo(const QString& file, const QString& folder) const;

  // --- Controls, in creation order (LibraryManagerLayout.cpp) --------------------------------------

  PagePanel* PagePanel2() const { return mPagePanel2; }
  ThemeLabel* LibraryListTitle1() const { return mLibraryListTitle1; }
  SimpleButton* visualizeButton() const { return mvisualizeButton; }
  PagePanel* PagePanel1() const { return mPagePanel1; }
  ColorContainer* SpotColorDetails() const { return mSpotColorDetails; }
  RoundRectangle* Rectangle1() const { return mRectangle1; }
  SpectralCurveWidget* SpotSpectralCurve() const { return mSpotSpectralCurve; }
  ThemeLabel* Label1() const { return mLabel1; }
  RoundRectangle* ColorinfoBackground() const { return mColorinfoBackground; }
  ThemeLabel* deviceCalibration() const { return mdeviceCalibration; }
  ThemeLabel* CalibrationLabel() const { return mCalibrationLabel; }
  ThemeLabel* aperture() const { return maperture; }
  ThemeLabel* apertureLabel() const { return mapertureLabel; }
  ThemeLabel* deviceSN() const { return mdeviceSN; }
  ThemeLabel* snLabel() const { return msnLabel; }
  ThemeLabel* DeviceName() const { return mDeviceName; }
  ThemeLabel* deviceLabel() const { return mdeviceLabel; }
  ThemeLabel* MeasurementInfoLabel() const { return mMeasurementInfoLabel; }
  ThemeLabel* colorGUID() const { return mcolorGUID; }
  ThemeLabel* GuidLabel() const { return mGuidLabel; }
  OrvelTextField* TheColorname() const { return mTheColorname; }
  OrvelTextArea* colorNotes() const { return mcolorNotes; }
  ThemeLabel* NotesField() const { return mNotesField; }
  ThemeLabel* Label2() const { return mLabel2; }
  SimpleButton* SaveColorButton() const { return mSaveColorButton; }
  ThemeLabel* LibraryListTitle2() const { return mLibraryListTitle2; }
  OrvelTextField* SearchLibrary() const { return mSearchLibrary; }
  OrvelTextField* searchColor() const { return msearchColor; }
  SimpleButton* ImportColors() const { return mImportColors; }
  SimpleButton* deleteColorButton() const { return mdeleteColorButton; }
  SimpleButton* addColorButton() const { return maddColorButton; }
  MeasurementButton* measureBtn() const { return mmeasureBtn; }
  SimpleButton* DeleteLibraryButton() const { return mDeleteLibraryButton; }
  SimpleButton* NewLibraryButton() const { return mNewLibraryButton; }
  ThemeLabel* LibraryListTitle() const { return mLibraryListTitle; }
  LibraryColors* ColorList() const { return mColorList; }
  SimpleButton* ButtonLock() const { return mButtonLock; }
  ThemeLabel* adminLockText() const { return madminLockText; }
  SimpleButton* reloadButton() const { return mreloadButton; }
  SpotLibraryListBox* libraryList() const { return mlibraryList; }
  QTimer* Timer1() const { return mTimer1; }

  // The colour whose details are shown; none when no colour is.
  std::shared_ptr<CMColor> currentColor;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // --- Imports, exports, clipboard --------------------------------------------------------------
  // The import button, the menu items of the exports and paste, and the colour list's key.
  void bindFileCommands();
  // The colours the user selected, in row order; none while the selection is the list's own.
  QList<std::shared_ptr<CMColor>> coloursChosenForExport() const;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // --- Layout (LibraryManagerLayout.cpp) --------------------------------------------------------
  void CreateControls();
  void createLibraryColumn(QWidget* page);
  void createColorColumn(QWidget* page);
  void createDetails();
  void createColorInfo(QWidget* page);
  void createLockCover();
  void bindEvents();
  void bindOpenings();
  // Puts a control at its place in the page's coordinates, whatever its parent, and locks it.
  void place(QWidget* control, const QRect& inPage, LockingLayout::Locks locks);
  ThemeLabel* label(QWidget* parent, const QString& face, double size, const QString& text, const QRect& inPage,
                    LockingLayout::Locks locks, Qt::Alignment alignment = Qt::AlignLeft);
  SimpleButton* button(QWidget* parent, const QString& caption, const QRect& inPage, LockingLayout::Locks locks);
  OrvelTextField* searchField(QWidget* parent, const QRect& inPage, LockingLayout::Locks locks);

  // --- Page state (LibraryManager.cpp) ----------------------------------------------------------
  void Event_Opening();
  void AddMenuHandlers();
  void PagePanel2_PanelChanged();
  void PagePanel1_PanelChanged() { checkSaveColorButton(); }
  void Rectangle1_Opening(RoundRectangle* rectangle);
  void SpotSpectralCurve_Opening();
  void Label1_Opening(ThemeLabel* label);
  void SaveColorButton_Opening();
  void ImportColors_Opening();
  void NewLibraryButton_Opening();
  void ButtonLock_Pressed();
  // The workspace right of the selected workspace; false with none.
  bool selectedWorkspaceModifiable() const;

  // --- Colours and details (LibraryManagerColors.cpp) -------------------------------------------
  void libraryList_LibrarySelectionChanged();
  void searchColor_TextChanged() { doShowColors(); }
  void SearchLibrary_TextChanged();
  void ColorList_ShowColor(const std::shared_ptr<CMColor>& colour);
  void reloadButton_Pressed();
  void visualizeButton_Pressed();
  void SaveColorButton_Pressed();
  void TheColorname_enterPressed();
  void showNoColour();
  void showColourFacts(const CMColor& colour);
  void restoreColour(CMColor& colour, const QString& name, const QString& comment);
  static void tellColourNotChanged(const QString& reason);

  // --- Adding, measuring, deleting (LibraryManagerEditing.cpp) ----------------------------------
  void addColorButton_Pressed();
  void measureBtn_Pressed();
  void deleteColorButton_Pressed();
  void NewLibraryButton_Pressed();
  void DeleteLibraryButton_Pressed();
  // Deletes the colours, given in row order, from the last up; the reason of the top failing one,
  // or nothing when every deletion went through.
  std::optional<QString> deleteColours(SpotColorLibrary& library, const QList<std::shared_ptr<CMColor>>& colours);
  // Asks the question of a deletion ("This cannot be undone." follows), taking no reading meanwhile.
  bool confirmed(const QString& question);
  // Tells once that readings arrived while the page was busy and were not taken, as soon as it is
  // not busy any more.
  void tellUntakenReading();
  // After a change made through `changed`, the library the list holds now reads its file again
  // when the list took up another object meanwhile, which read the file before the change.
  void catchUpWith(const std::shared_ptr<SpotColorLibrary>& changed);

  PagePanel* mPagePanel2 = nullptr;
  ThemeLabel* mLibraryListTitle1 = nullptr;
  SimpleButton* mvisualizeButton = nullptr;
  PagePanel* mPagePanel1 = nullptr;
  ColorContainer* mSpotColorDetails = nullptr;
  RoundRectangle* mRectangle1 = nullptr;
  SpectralCurveWidget* mSpotSpectralCurve = nullptr;
  ThemeLabel* mLabel1 = nullptr;
  RoundRectangle* mColorinfoBackground = nullptr;
  ThemeLabel* mdeviceCalibration = nullptr;
  ThemeLabel* mCalibrationLabel = nullptr;
  ThemeLabel* maperture = nullptr;
  ThemeLabel* mapertureLabel = nullptr;
  ThemeLabel* mdeviceSN = nullptr;
  ThemeLabel* msnLabel = nullptr;
  ThemeLabel* mDeviceName = nullptr;
  ThemeLabel* mdeviceLabel = nullptr;
  ThemeLabel* mMeasurementInfoLabel = nullptr;
  ThemeLabel* mcolorGUID = nullptr;
  ThemeLabel* mGuidLabel = nullptr;
  OrvelTextField* mTheColorname = nullptr;
  OrvelTextArea* mcolorNotes = nullptr;
  ThemeLabel* mNotesField = nullptr;
  ThemeLabel* mLabel2 = nullptr;
  SimpleButton* mSaveColorButton = nullptr;
  ThemeLabel* mLibraryListTitle2 = nullptr;
  OrvelTextField* mSearchLibrary = nullptr;
  OrvelTextField* msearchColor = nullptr;
  SimpleButton* mImportColors = nullptr;
  SimpleButton* mdeleteColorButton = nullptr;
  SimpleButton* maddColorButton = nullptr;
  MeasurementButton* mmeasureBtn = nullptr;
  SimpleButton* mDeleteLibraryButton = nullptr;
  SimpleButton* mNewLibraryButton = nullptr;
  ThemeLabel* mLibraryListTitle = nullptr;
  LibraryColors* mColorList = nullptr;
  SimpleButton* mButtonLock = nullptr;
  ThemeLabel* madminLockText = nullptr;
  SimpleButton* mreloadButton = nullptr;
  SpotLibraryListBox* mlibraryList = nullptr;
  QTimer* mTimer1 = nullptr;

  // The labels that take SmartBlack when they open.
  QList<ThemeLabel*> mSmartBlackLabels;
  bool mOpened = false;
  bool mBusy = false;  // a change is waiting for the portal (PortalWait)
  bool mReadingUntaken = false;  // a reading arrived while busy, not told yet
  QVDPortal::PortalClient& mClient;
  QVDPortal::PortalState& mPortal;  // the client's
  // The page hears measurements itself while it is on show.
  PanelMeasurementListener mInstrumentListener{*this, *this};
};
