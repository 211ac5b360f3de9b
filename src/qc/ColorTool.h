#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

#include "colour/T7NCMTypes.h"
#include "controls/AwareContainer.h"
#include "colour_views/PanelMeasurementListener.h"
#include "controls/LockingLayout.h"
#include "instruments/MeasurementContainer.h"
#include "job_results/JobExports.h"
#include "job_results/JobResultPanel.h"
#include "qc/UnsavedBarRecovery.h"

class CMLab;
class Canvas;
class ColorBar;
class ColorBarBuilder;
namespace T7NApp {
class ColorBarRegistry;
class JobStore;
}
namespace Tintory {
class Catalogue;
}
class ColorBarPatchDefinition;
class ColorMeasurementDashboard;
class DensityDeltaEWidget;
class G7Results;
class LCHGraphWidget;
class MeasurementButton;
class MyDynaPDFMBS;
class NumericWidget;
class PagePanel;
class PatchSet;
class QCheckBox;
class QMimeData;
class QPainter;
class QTimer;
class RoundRectangle;
class SegmentedControl;
class SimpleButton;
class SpectralCurveWidget;
class StripReference;
class ThemeLabel;
class UpDownArrows;
class trending;

namespace T7NCM {
class ToleranceSet;
}
namespace T7NGUI {
class ColorGroup;
}

// The quality-control panel: the colour bar or measured job in work in its list, one patch at a
// time on the dashboard and the result views of its view area, spot measurements and strip
// scans from the instrument, and the commands that save, print, export, import and correct the
// job. The main window makes it once, as its first panel; the panel hears the instrument itself
// while it is on show.
//
// The panel's work is spread over several files, one per area; the sections below follow them.
class ColorTool : public AwareContainer, public MeasurementContainer {
  Q_OBJECT
public:
  using Patch = std::shared_ptr<ColorBarPatchDefinition>;
  using PatchSetPtr = std::shared_ptr<PatchSet>;
  using Jobs = QList<PatchSetPtr>;

  // How the patch for the next measurement is chosen; the index of its advance-mode segment.
  enum class AdvanceMode : int { Manual = 0, AutoSelect = 1, AutoAdvance = 2, Scanning = 3 };

  // The job store the panel saves its jobs into, the saved colour bars the panel and its builder
  // list and store into, and the cloud catalogue the builder loads; all outlive the panel.
  ColorTool(T7NApp::JobStore& jobs, T7NApp::ColorBarRegistry& colorBars, Tintory::Catalogue& catalogue,
            QWidget* parent = nullptr);
  ~ColorTool() override;

  // --- Properties (ColorTool.cpp) --------------------------------------------------------------

  // One value for the whole run, shared by every panel; manual at first.
  static AdvanceMode AutoSelect();
  static void setAutoSelect(AdvanceMode mode);

  // The trend charts the newest jobs that fit the bar on show, at most this many.
  static constexpr int kMostChartedJobs = 30;

  Patch measurementPatch;  // the selected patch when the user asked for a measurement
  Jobs recent;             // the jobs of the trend page, oldest first
  T7NCM::DEResults statusColor = T7NCM::DEResults::None;  // overall result of the bar
  bool SuppressStripUpdateMessages = false;               // true while the bar is rebuilt in bulk

  // --- Measuring (ColorToolMeasuring.cpp) ------------------------------------------------------

  bool RequestedMeasurement() override;
  void SetMeasurement(const cmSpectralSet& measurement) override;
  void SetScan(const QList<cmSpectralSet>& scan) override;
  void MeasureNow();
  void remoteMeasurementCalled();
  void ProcessStripReference(const std::shared_ptr<StripReference>& reference);
  void DeviceUpdated();
  // A measurement of Lab values only; the panel takes none.

private:
  // The patch a spot reading goes to, by advance mode: the nearest reference, or the selected
  // patch (asking when the selection changed after the press).
  void applyMeasurement(const cmSpectralSet& measurement);
  void applyToNearestPatch(const cmSpectralSet& measurement);
  void applyToSelectedPatch(const cmSpectralSet& measurement);
  // Which patch a reading goes to when the selection changed after the press; false to drop it.
  bool askWhichPatch(const Patch& selected);

  // While the user is asked which patch a reading belongs to, later readings wait here, oldest
  // first, so that none lands on a patch before the answer.
  bool mAskingWhichPatch = false;
  QList<cmSpectralSet> mWaitingMeasurements;

public:

  // --- Showing a patch, graph page, title (ColorToolShowing.cpp) -------------------------------

  void doShowPatch(const Patch& patch);
  PatchSetPtr getLive();
  void centerDashboard();
  void checkCanGraph();
  void hideGraph();
  void checkColorBarButton();
  void tryShowGraph();
  void updateTheTitle();
  void ShowAdvanceOptions();
  void OEMUpdated();

  // --- Saving, printing, hot folder, messages (ColorToolSaving.cpp) ----------------------------

  bool canSave();
  bool canOfferSave();
  // Stores the job in the history; true once it is stored, even when a later step failed (that
  // failure is logged: saving again would store the job twice).
  bool doSave();
  // The saved job's report; none when nothing was saved or no report could be built.
  std::shared_ptr<MyDynaPDFMBS> doSaveGetPDF();
  bool doPrint(bool showPrintDialog);
  // Prints the report of the job that doSave has just stored from the bar, as the Save button's
  // automatic print: nothing is stored again, cleared or said. False when nothing was printed;
  // a failure is logged, never raised, so the Save button always goes on to clear the bar.
  bool printSavedJob(bool showPrintDialog);
  // File > Save color bar once the panel is on show: the bar itself under a new unique name.
  void doSaveColorBar();
  void SaveToHot(const PatchSetPtr& job);
  void NoDataMessage();
  void incompleteMessage();
  // A job, file or colour bar not stored, with the system's reason when a write failed.
  void ProblemSavingMessage(const QString& reason = {});
  void ProblemSavingColorBarMessage(const QString& reason = {});
  // The confirmation after a job was stored and the bar cleared for the next sheet.
  void SavedMessage();

  // --- Unsaved measurements kept on disk (ColorToolRecovery.cpp) -------------------------------

  // Once, when the program has started and the panel has been emptied for the workspace: claims
  // this copy's file of unsaved measurements, restores what it holds (saying so once) and from
  // then on keeps it in step with the panel after every change of the bar. A sheet another copy
  // kept waits for the next start, or is restored now when the user asks.
  void restoreUnsavedMeasurements();
  // Writes the file now, or removes it when nothing is unsaved; without a question. False when
  // measurements that are not saved could not be written (no file could be claimed, a full disk).
  bool keepUnsavedMeasurements();
  // Before the program quits: unsaved measurements are saved as the Save button saves them (only
  // offered when the bar can be stored), kept for the next start, or discarded; without a
  // question (the session ending) they are kept. The quit goes on either way, and the file is
  // no longer kept in step afterwards.
  void settleBeforeQuit(bool mayAsk);
  // Before a command replaces or clears the sheet: unsaved measurements are saved as the Save
  // button saves them (only offered when the bar can be stored), kept for the next start, or
  // discarded, as the user answers. False, with the sheet as it was, when the user cancelled or
  // the save or the keeping failed (which said why): the command then does nothing.
  bool settleBeforeReplacing();
  // The sheets kept on this computer for a later start that no running copy holds, and the
  // folder they wait in (empty before the start has claimed a file).
  qsizetype keptSheetsWaiting() const;
  QString keptSheetsFolder() const;

  // --- Clearing and resuming (ColorToolClearing.cpp) -------------------------------------------

  void ClearPatchesForNewJob();
  void ClearForWorkspaceChange();
  void ContinueHistory(const Jobs& jobs);
  void removedPatches();

  // --- Imports (ColorToolImports.cpp) ----------------------------------------------------------

  void importCGATS(const QString& file);
  // The dashboard's job details for a sheet taken in, in place of those of the sheet before.
  void showJobDetails(const QString& name, const QString& comment, const QList<QPair<QString, QString>>& metadata);

  // --- Controls, in creation order (ColorTool.cpp) ---------------------------------------------

  PagePanel* PagePanel2() const { return mPagePanel2; }
  PagePanel* PagePanel1() const { return mPagePanel1; }
  SpectralCurveWidget* curveWidget() const { return mCurveWidget; }
  LCHGraphWidget* theLCHGraph() const { return mTheLCHGraph; }
  MeasurementButton* MeasurementButton1() const { return mMeasurementButton1; }
  DensityDeltaEWidget* DensityDeltaEWidget1() const { return mDensityDeltaEWidget1; }
  SimpleButton* GraphButton() const { return mGraphButton; }
  G7Results* G7() const { return mG7; }
  ColorBarBuilder* ColorBarBuilder1() const { return mColorBarBuilder1; }
  NumericWidget* NumericWidget1() const { return mNumericWidget1; }
  ColorMeasurementDashboard* ColorMeasurementDashboard1() const { return mColorMeasurementDashboard1; }
  SimpleButton* PrimarySaveButton() const { return mPrimarySaveButton; }
  Canvas* statusButton() const { return mStatusButton; }
  RoundRectangle* CurrentSwatch() const { return mCurrentSwatch; }
  Canvas* exitbutton() const { return mExitbutton; }
  ThemeLabel* theTitle() const { return mTheTitle; }
  trending* trending1() const { return mTrending1; }
  RoundRectangle* CurrentSwatch1() const { return mCurrentSwatch1; }
  Canvas* exitbutton2() const { return mExitbutton2; }
  ThemeLabel* theTitle1() const { return mTheTitle1; }
  SimpleButton* ClearTrendButton() const { return mClearTrendButton; }
  SimpleButton* LoadInHisoryButton() const { return mLoadInHisoryButton; }
  SimpleButton* ReturnToMeasure() const { return mReturnToMeasure; }
  SimpleButton* addToColorBarButton() const { return mAddToColorBarButton; }
  ColorBar* TheColorBar() const { return mTheColorBar; }
  // The result views of the bar in work and its exports.
  JobResultPanel& jobResults() const { return *mJobResults; }
  SimpleButton* RemoveButton() const { return mRemoveButton; }
  SimpleButton* ClearButton() const { return mClearButton; }
  SegmentedControl* AdvanceModeControl() const { return mAdvanceModeControl; }
  ThemeLabel* TheRowCount() const { return mTheRowCount; }
  UpDownArrows* UpDownArrows1() const { return mUpDownArrows1; }
  QCheckBox* CheckBox1() const { return mCheckBox1; }
  Canvas* exitbutton1() const { return mExitbutton1; }

  // The panel's controls in creation order, for walks over all of them.
  const QList<QWidget*>& controls() const { return mControls; }

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  T7NApp::JobStore& mJobs;
  T7NApp::ColorBarRegistry& mColorBars;
  Tintory::Catalogue& mCatalogue;

  // Holds SuppressStripUpdateMessages while the bar's content is replaced in bulk and lets go on
  // every way out (to false: the end of a nested hold ends the outer one too), so that a failure
  // midway never leaves the strip reader cut off for the run.
  class StripUpdatesSuppressed {
  public:
    explicit StripUpdatesSuppressed(ColorTool& tool) : mTool(tool) { mTool.SuppressStripUpdateMessages = true; }
    ~StripUpdatesSuppressed() { mTool.SuppressStripUpdateMessages = false; }
    StripUpdatesSuppressed(const StripUpdatesSuppressed&) = delete;
    StripUpdatesSuppressed& operator=(const StripUpdatesSuppressed&) = delete;

  private:
    ColorTool& mTool;
  };

  using Locks = LockingLayout::Locks;

  // --- Layout (ColorTool.cpp) ------------------------------------------------------------------

  void _Layout();
  void CreateControls();
  void _CreateControls0();
  void _CreateControls1();
  void ConnectHandlers();
  // Places a control given in panel coordinates inside its parent, locks it and lists it.
  template <typename Control>
  Control* place(Control* control, const QRect& frame, Locks locks);
  SimpleButton* button(QWidget* parent, const QString& caption, const QRect& frame, Locks locks);
  ThemeLabel* title(QWidget* parent, const QString& text, const QRect& frame, Locks locks);
  RoundRectangle* titleBar(QWidget* parent, const QRect& frame, Locks locks);

  // --- The panel's own events (ColorTool.cpp; menus in ColorToolMenus.cpp) ---------------------
  // The panel takes no drops (only TheColorBar does) and does nothing when it is resized.

  void Event_Opening();
  bool Event_KeyDown(const QString& key);
  void AddMenuHandlers();
  void Event_MenuBarSelected();

  // --- Menu handlers: false when the panel is not on show --------------------------------------
  // Saving and printing (ColorToolMenus.cpp)
  bool _FileDirectPrint_Action();
  bool _FilePrint_Action();
  bool _FileSave_Action();
  bool _FileSaveColorBar_Action();
  // Imports (ColorToolImports.cpp)
  bool _FileImportresultsfromfile_Action();
  bool _FilekImportCGATs_Action();
  // The exports are the job results' (jobResults).
  // Substrate correction (ColorToolSCCA.cpp) and references (ColorToolReferences.cpp)
  bool _EditApplySCCA_Action();
  bool _EditUpdatereferences_Action();
  // Runs the export, correction and reference commands without a menu bar (tests, benchmarks).
  friend struct ColorToolMenuCommands;

  // --- Advance modes, rows, colour-bar list events (ColorToolEvents.cpp) -----------------------

  void AdvanceModeControl_Opening();
  void AdvanceModeControl_Pressed(int index);
  void TheRowCount_Opening();
  void UpDownArrows1_DownPressed();
  void UpDownArrows1_UpPressed();
  void CheckBox1_ValueChanged();
  // One step of rows more (+1) or fewer (-1), to a number the bar's patches fill, at most 5 up.
  void changeRows(int step);
  void TheColorBar_ShowPatch(const Patch& patch);
  void TheColorBar_Opening();
  qint64 TheColorBar_GetMode();
  void TheColorBar_PatchDoubleClicked(const Patch& patch);
  void TheColorBar_StripReferenceUpdated(const std::shared_ptr<StripReference>& reference);

  // --- Page switching and view buttons (ColorToolEvents.cpp) -----------------------------------

  void PagePanel2_PanelChanged();
  void PagePanel1_PanelChanged();
  bool curveWidget_Small();
  void MeasurementButton1_Pressed();
  void GraphButton_Pressed();

  // --- Dashboard hooks and view navigation (ColorToolEvents.cpp) -------------------------------

  void ColorMeasurementDashboard1_showSpectralCurve();
  void ColorMeasurementDashboard1_showLCHGraph();
  void ColorMeasurementDashboard1_ShowDensityDeltaE();
  void ColorMeasurementDashboard1_ShowNumbers();
  void ColorMeasurementDashboard1_UpdateToleranceRequested();
  bool ColorMeasurementDashboard1_getCanUpdate();
  // The title bar that opens: CurrentSwatch or CurrentSwatch1.
  void CurrentSwatch_Opening(RoundRectangle* swatch);
  void CurrentSwatch1_Opening();
  void exitbutton_Paint(QPainter& painter);
  bool exitbutton_MouseDown();
  // The clicked close button: exitbutton or exitbutton1.
  void exitbutton_MouseUp(Canvas* button);
  void exitbutton1_Paint(QPainter& painter);
  bool exitbutton1_MouseDown();
  void exitbutton1_MouseUp();
  void exitbutton2_Paint(QPainter& painter);
  bool exitbutton2_MouseDown();
  void exitbutton2_MouseUp();
  bool trending1_isLive();
  void trending1_SelectedPatch(const PatchSetPtr& job, const QString& patchName);
  void trending1_TestTypeUpdated(const Jobs& jobs);
  void ClearTrendButton_Pressed();
  void LoadInHisoryButton_Pressed();
  void ReturnToMeasure_Pressed();

  // --- Save button, status indicator, add-to-bar button (ColorToolEvents.cpp) ------------------

  void PrimarySaveButton_Opening();
  void PrimarySaveButton_Pressed();
  // The Save button's face until the status indicator first recolours it.
  static std::shared_ptr<const T7NGUI::ColorGroup> saveButtonGrey();
  // Asks the indicator to repaint and gives the Save button its look and enabled state.
  void markStatusForRedraw();
  void statusButton_Paint(QPainter& painter);
  bool statusButton_MouseDown();
  void statusButton_MouseUp();
  void addToColorBarButton_Pressed();

  // --- Colour-bar builder and G7 hooks (ColorToolBuilderHooks.cpp) -----------------------------

  PatchSetPtr G7_getPatchSet();
  void G7_ReportComplete(bool failed);
  void ColorBarBuilder1_ClosePressed();
  void ColorBarBuilder1_dismissMe();
  void ColorBarBuilder1_AddPatchSet(const PatchSetPtr& set);
  PatchSetPtr ColorBarBuilder1_GetPatchSet();
  std::shared_ptr<T7NCM::ToleranceSet> ColorBarBuilder1_getTolerances();
  void ColorBarBuilder1_AddPatches(const QList<Patch>& patches);

  // --- Imports (ColorToolImports.cpp) ----------------------------------------------------------

  // "1 Row", "3 Rows" in TheRowCount; also for the row arrows and the list's events.
  void showRowCount(qint64 rows);
  // The rows the bar on show is drawn and read in.
  void showBarRowCount();

  // --- Dropping files on the colour bar (ColorToolDrops.cpp) -----------------------------------

  void TheColorBar_DropObject(ColorBar* list, const QMimeData* item, Qt::DropAction action);

  // --- Saving and printing (ColorToolSaving.cpp) -----------------------------------------------

  // The save steps shared by doSave and doSaveGetPDF: the refusals, the dashboard's entries into
  // the bar's set, and storing it. The stored job, or none after the message that says why.
  PatchSetPtr storeJob(const PatchSetPtr& bar);
  // Adds the stored job to the trend list and marks the bar's set as saved; cannot fail.
  void rememberStoredJob(const PatchSetPtr& job, const PatchSetPtr& bar);
  // Whether a patch of the bar holds a sample that no save has stored: the bar changed since it
  // was last stored, or was never stored.
  bool hasUnsavedMeasurements() const;
  // The bar last stored, and its change count just after: equal counts mean nothing new.
  std::weak_ptr<PatchSet> mStoredBar;
  qint64 mStoredVersion = 0;

  // --- Unsaved measurements kept on disk (ColorToolRecovery.cpp) -------------------------------

  enum class UnsavedChoice { Save, Keep, Discard, Cancel };
  // The question before the quit and before a command replaces the sheet; only the latter may be
  // cancelled (`mayCancel`), and there a box closed without a choice cancels.
  UnsavedChoice askAboutUnsavedMeasurements(bool mayCancel);
  // Keeps the sheet on show for the next start in the file it is kept in, which this copy then
  // leaves to that start, and goes on with a free file. False, said to the user, when the sheet
  // could not be written: a previous version of it stays in the file all the same.
  bool keepForLater();
  // The timer's keeping: a failure is told once until a keep succeeds again, and retried.
  void keepAndRetry();
  void tellCannotKeep();
  // The sheet last kept for later or discarded before a command: it no longer counts as unsaved,
  // even while it stays on show because the command then failed.
  std::weak_ptr<PatchSet> mSettledBar;
  qint64 mSettledVersion = 0;
  QTimer* mKeepRetryTimer = nullptr;  // runs while unsaved measurements could not be written
  bool mToldCannotKeep = false;
  // Shows what a claim found (and says so), then offers the sheets that wait.
  void takeFound(const UnsavedBarRecovery::Found& found);
  void restoreKept(const UnsavedBarRecovery::Kept& kept, const QDateTime& keptAt);
  void offerWaiting(const QList<UnsavedBarRecovery::Waiting>& waiting);
  // After any change the list shows: when the bar or its change count moved, the file is brought
  // in step on the next turn of the event loop.
  void noteBarChanged();
  std::unique_ptr<UnsavedBarRecovery> mRecovery;  // none until restoreUnsavedMeasurements
  QTimer* mRecoveryTimer = nullptr;
  std::weak_ptr<PatchSet> mNotedBar;  // the bar and change count the file was last brought to
  qint64 mNotedVersion = 0;
  QDateTime mMeasuredAt;  // when the sheet on show was last measured or changed, or kept for a restored one

  // --- The job results and their exports (ColorToolExports.cpp) -------------------------------

  // Over the views the panel placed: the bar in work is exported as it stands, and its
  // measurements leave the panel only once every patch is measured.
  void createJobResults();
  JobExports::Messages exportMessages();
  // Says so and answers true when a patch of the set is not measured yet.
  bool refuseIncomplete(const PatchSetPtr& set);
  std::unique_ptr<JobResultPanel> mJobResults;

  // --- Removing and clearing patches (ColorToolRemoving.cpp) -----------------------------------

  void RemoveButton_Pressed();
  void ClearButton_Pressed();

  // --- Controls --------------------------------------------------------------------------------

  PagePanel* mPagePanel2 = nullptr;
  PagePanel* mPagePanel1 = nullptr;
  SpectralCurveWidget* mCurveWidget = nullptr;
  LCHGraphWidget* mTheLCHGraph = nullptr;
  MeasurementButton* mMeasurementButton1 = nullptr;
  DensityDeltaEWidget* mDensityDeltaEWidget1 = nullptr;
  SimpleButton* mGraphButton = nullptr;
  G7Results* mG7 = nullptr;
  ColorBarBuilder* mColorBarBuilder1 = nullptr;
  NumericWidget* mNumericWidget1 = nullptr;
  ColorMeasurementDashboard* mColorMeasurementDashboard1 = nullptr;
  SimpleButton* mPrimarySaveButton = nullptr;
  Canvas* mStatusButton = nullptr;
  RoundRectangle* mCurrentSwatch = nullptr;
  Canvas* mExitbutton = nullptr;
  ThemeLabel* mTheTitle = nullptr;
  trending* mTrending1 = nullptr;
  RoundRectangle* mCurrentSwatch1 = nullptr;
  Canvas* mExitbutton2 = nullptr;
  ThemeLabel* mTheTitle1 = nullptr;
  SimpleButton* mClearTrendButton = nullptr;
  SimpleButton* mLoadInHisoryButton = nullptr;
  SimpleButton* mReturnToMeasure = nullptr;
  SimpleButton* mAddToColorBarButton = nullptr;
  ColorBar* mTheColorBar = nullptr;
  SimpleButton* mRemoveButton = nullptr;
  SimpleButton* mClearButton = nullptr;
  SegmentedControl* mAdvanceModeControl = nullptr;
  ThemeLabel* mTheRowCount = nullptr;
  UpDownArrows* mUpDownArrows1 = nullptr;
  QCheckBox* mCheckBox1 = nullptr;
  Canvas* mExitbutton1 = nullptr;

  QList<QWidget*> mControls;
  bool mOpened = false;
  // Last, so that it is let go of first: no reading reaches a panel that is being taken apart.
  PanelMeasurementListener mInstrumentListener{*this, *this};
};
