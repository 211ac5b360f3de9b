#pragma once

#include <QDateTime>
#include <QFutureWatcher>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "portal/PortalClient.h"
#include "colour/T7NCMTypes.h"
#include "controls/AwareContainer.h"
#include "controls/LockingLayout.h"
#include "history_values/HistoryValuesSession.h"
#include "job_history/JobHistory.h"
#include "job_results/JobExports.h"
#include "job_results/JobResultPanel.h"
#include "portal/QVDPortalHistorySearch.h"

class Canvas;
class CanvasButton;
class ColorBar;
class ColorBarPatchDefinition;
class ColorMeasurementDashboard;
class DensityDeltaEWidget;
class G7Results;
class LCHGraphWidget;
class ListBox;
class MetaDataTableCtrl;
class NumericWidget;
class OrvelTextField;
class PagePanel;
class PatchSet;
class QComboBox;
class QDate;
class QDateEdit;
class QPainter;
class QTreeWidget;
class QTreeWidgetItem;
class RoundRectangle;
class SimpleButton;
class SpectralCurveWidget;
class ThemeLabel;

// The history browser: one saved job at a time in the record view, and a search page on which
// the operator composes a search of the job history (locally, and through the portal when a
// workspace is signed in). The main window makes it once, as its third panel.
//
// The panel's work is spread over several files, one per area; the sections below follow them.
class HistoryControl : public AwareContainer {
  Q_OBJECT
public:
  using PatchSetPtr = std::shared_ptr<PatchSet>;

  // The portal client and the filter values' session are the program's, with the portal state the
  // browser reads and searches through, and the saved colour bars a job is saved into as a new
  // bar; all outlive the browser.
  HistoryControl(QVDPortal::PortalClient& client, QVDPortal::HistoryValuesSession& values,
                 T7NApp::ColorBarRegistry& colorBars, QWidget* parent = nullptr);
  ~HistoryControl() override;

  // --- Properties (HistoryControl.cpp) ---------------------------------------------------------

  QList<T7NApp::JobHistoryPtr> records;  // never more than one page
  qint64 currentRecordIdx = 0;           // -1 when none is shown
  T7NCM::DEResults StatusColor = T7NCM::DEResults::None;
  QList<QPair<QString, qint64>> theColors;  // colour usage: name and number of uses
  int localCountsAsked = 0;  // how often the lists asked for their local counts to be made

  // --- Building (HistoryControlLayout.cpp) -----------------------------------------------------

private:
  using Locks = LockingLayout::Locks;

  T7NApp::ColorBarRegistry& mColorBars;

  void _Layout();
  void CreateControls();
  void _CreateControls0();
  void _CreateControls1();
  void createRecordViewBars(QWidget* view);
  void createResultViews(QWidget* view);
  void createSearchRows(QWidget* search);
  void createDateControls(QWidget* search);
  void createSuggestionLists(QWidget* search);
  void setSearchTabOrder();
  void connectRecordView();
  void connectSearchPage();
  // Places a control given in the container's coordinates inside its parent, names it and locks it.
  template <typename Control>
  Control* place(Control* control, const QString& name, const QRect& frame, Locks locks);
  SimpleButton* button(QWidget* parent, const QString& name, const QString& caption, const QRect& frame, Locks locks);
  ThemeLabel* label(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                    Qt::Alignment alignment, const QRect& frame, Locks locks);
  QDateEdit* datePicker(QWidget* page, const QString& name, const QRect& frame);
  // Runs the handler once, when the control is first shown: the Opening of a control that raises
  // none of its own.
  void whenOpening(QWidget* control, std::function<void()> handler);

public:
  // --- Record view and navigation (HistoryRecordView.cpp) --------------------------------------

  void LoadJobsToHistory(const QList<PatchSetPtr>& jobs, const QString& patchName);
  // Forgets what the browser shows and holds of the account and workspace being left, at a
  // sign-out and a change of workspace, before anything of the next is shown: the records and
  // their view, the search last applied with its page and local pages, and the search page's
  // criteria, lists and counts. The record view is shown, empty; the next search asks anew.
  void ForgetShownHistory();
  void updateHistoryControls();
  // The notice that the portal's jobs are left out, or none for an empty text; the colour bar
  // gives it room only while it shows.
  void showPortalNotice(const QString& text);
  // While a damaged history is repaired, its jobs coming back behind the window: how far the
  // repair is (`done` of `total`, total 0 while it cannot be told), shown above the colour bar
  // beside any portal notice; none once it has ended.
  void showHistoryRepair(std::optional<std::pair<qint64, qint64>> progress);
  QString shownNotice() const;
  void updateTheTitle();

private:
  void PagePanel2_Opening();
  void ModifyFIlterButton_Pressed();
  void theRecordTitle_Opening();
  void RecordCreator_Opening();
  void RecordNumber_Opening();
  void statusButton_Paint(QPainter& painter);
  bool statusButton_MouseDown() { return true; }
  void statusButton_MouseUp();
  void CurrentSwatch_Opening();
  void exitbutton_Paint(QPainter& painter);
  bool exitbutton_MouseDown() { return true; }
  void exitbutton_MouseUp();
  void PagePanel1_PanelChanged();
  void PagePanel1_Opening();
  bool curveWidget_Small() { return false; }
  PatchSetPtr G7Results1_getPatchSet();
  void G7Results1_ReportComplete() {}
  void ColorMeasurementDashboard1_ShowDensityDeltaE();
  void ColorMeasurementDashboard1_showLCHGraph();
  void ColorMeasurementDashboard1_ShowNumbers();
  void ColorMeasurementDashboard1_showSpectralCurve();
  bool ColorMeasurementDashboard1_isReadOnly() { return true; }
  void TheColorBar_ShowPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch);
  void TheColorBar_Opening() {}
  qint64 TheColorBar_GetMode() { return 7; }
  // The resume button asks as the menu item does, without its "resume" event.
  void ResumeMeasurementButton_Pressed() { callResumeMeasurements(); }

public:

  // --- Menus, exports, printing, resuming (HistoryMenus.cpp, HistoryExports.cpp,
  //     HistoryPrinting.cpp) -----------------------------------------------------------------

  // The result views of the shown job and its exports.
  JobResultPanel& jobResults() const { return *mJobResults; }
  bool _FileSaveColorBar_Action();
  bool _FilePrint_Action();
  bool _FileResumemeasurements_Action();
  // Prints the shown job's report; false only while the panel is not on show.
  bool doPrint();
  // Hands the shown job, alone or with the compatible jobs of the list, to the QC panel.
  void callResumeMeasurements();
  void NoDataMessage();
  // A file or colour bar not stored, with the system's reason when a write failed.
  void ProblemSavingMessage(const QString& reason = {});

private:
  void AddMenuHandlers();
  void Event_MenuBarSelected();
  void Event_Opening();
  // A job of `records` is on show: currentRecordIdx is a valid index.
  bool recordShown() const;
  // The job of the record on show; none when no record is shown or its job cannot be read.
  PatchSetPtr shownRecordJob();
  QList<PatchSetPtr> compatibleJobs(const PatchSetPtr& selected);
  // Over the views the browser placed: whatever an export changes goes into a copy of the job
  // shown, and every job found may leave.
  void createJobResults();
  JobExports::Messages exportMessages();
  // A copy of the job in the colour-bar list, for the exports that change what they write.
  PatchSetPtr shownJobCopy();
  std::unique_ptr<JobResultPanel> mJobResults;

public:

  // --- Search and paging (HistoryBrowserSearch.cpp) ---------------------------------------------------
  // After the portal's last result page come the pages of the local jobs the portal does not
  // hold, a page's size each in date order: positions run on across both, and turning among the
  // local ones asks no portal.

  bool doRunFilters(bool startPortalSearch, qint64 pageOffset, bool keepRecordsIfNone);
  // A search of the portal's, or of this computer's alone, is under way.
  bool searching() const;
  // The search's end, told by the search this browser started: on success with the page it
  // returned, which the browser keeps for its paging and the local pages that follow.
  void PortalHistorySearchFinished(bool success, const QString& message, const T7NApp::PortalPage& page);
  void UpdateHistorySearchAvailability();
  void ProblemSavingColorBarMessage(const QString& reason = {});
  // The search last applied, of the portal's pages and the local ones after them: its criteria
  // are those the search page showed then, whatever it shows by now. None before the first
  // search, and again once other jobs are shown.
  std::optional<T7NApp::HistoryQuery> historyQuery;
  // The portal's page that the last successful search returned; none with historyQuery. The
  // browser's paging is read from it alone.
  T7NApp::PortalPage historyPage;

private:

  void applyFilterButton1_Pressed();
  void FirstRecord_Pressed();
  void PrevousRecord_Pressed();
  void nextRecord_Pressed();
  void LastRecord_Pressed();
  void ClearRecord_Pressed();
  void ClearALL_Pressed();
  void LoadHistoryPage(qint64 offset, bool selectLast);
  // The end of a search this browser starts, told to it while it lives.
  QVDPortal::HistorySearchEnd searchEnd();
  // The paging of historyPage while it is a page of the history workspace.
  QVDPortal::HistoryPaging portalPaging() const;
  // Reading the search page.
  T7NApp::OptionalDateConstraint selectedDateFilter() const;
  QStringList typedColors() const;
  QList<QPair<QString, QString>> typedMetadata() const;
  T7NApp::HistorySearchCriteria typedCriteria();
  bool findLocalStage(bool keepRecordsIfNone);
  // The program works from its snapshot, or the portal gave no answer to its last request.
  bool portalKnownAway() const;
  // A search can be answered: by the portal, or, while it is away, by the local history alone.
  bool searchAvailable() const;
  // Counts the local jobs matching the criteria off the user-interface thread, then answers from
  // this computer (answerFromThisComputer); false when a count is under way already.
  bool searchThisComputer(const T7NApp::HistorySearchCriteria& criteria);
  void LocalCountFinished();
  // Shows the first local page of every local job matching the criteria, with the line that the
  // portal's jobs are left out; false when none matches (then "No results" is told).
  bool answerFromThisComputer(const T7NApp::HistorySearchCriteria& criteria);
  // Local pages: whether they follow the portal's pages of the search now held, whether one is
  // shown, and showing one (false when it holds no job).
  bool localPagesApply() const;
  bool showingLocalPage() const;
  bool showLocalPage(qint64 start, bool selectLast);
  void showFoundRecords(bool selectLast);
  void showNoResults();
  void updateNavigationButtons();
  void showRecordCounter();
  void showRecord(const T7NApp::JobHistoryPtr& record);

public:

  // --- Search page filters and suggestions (HistoryFilters.cpp) --------------------------------

  void PortalHistoryChanged();
  void PortalHistorySuggestionsChanged(bool refresh);
  void PopulateCreatorFilter(bool keepChoice);
  QString SelectedCreatorUserID();
  void loadMetadata();
  void ReloadColorUsage();
  void showFilteredCOlors();

private:
  void LoadHistorySuggestions(bool force, QVDPortal::ReloadReach reach = QVDPortal::ReloadReach::EveryPage);
  // Empties the search page's fields, lists and creator choices (ForgetShownHistory).
  void clearSearchPage();
  bool suggestionCountsAtHand();
  void reloadSuggestionLists();
  void MergeHistoryMetadataFields();
  void ReloadMetadataValues();
  void CreatorFilter_SelectionChanged();
  bool MetadataList_BlockEdit();
  void MetadataList_SelectionChanged();
  void MetaDataKeys_SelectionChanged();
  void deleteButton_Opening();
  void deleteButton_Pressed();
  void ReloadMetadataButton_Opening();
  // Also the Pressed handler of deleteButton1, which reloads the same suggestions.
  void ReloadMetadataButton_Pressed();
  void dateoption_Opening(int index);
  void dateoption_Tapped(int index);
  // The opening of every date picker: no date after the moment it opens can be picked.
  void datePicker_Opening(QDateEdit* picker);
  void firstDate_DateChanged(const QDate& date);
  void secondDate_DateChanged(const QDate& date);
  // Orders the count column by the counts in its cell tags; true when it compared the rows.
  bool ColorUsage_RowComparison(const QTreeWidgetItem& row1, const QTreeWidgetItem& row2, int column,
                                int& result) const;
  void ColorUsage_SelectionChanged();
  void colorSearch_TextChanged();
  void ClearALL1_Pressed();

public:

  // --- Controls, in the order of their accessors (HistoryControlLayout.cpp) --------------------

  PagePanel* PagePanel2() const { return mPagePanel2; }
  SimpleButton* ModifyFIlterButton() const { return mModifyFIlterButton; }
  SimpleButton* ClearRecord() const { return mClearRecord; }
  SimpleButton* ClearALL() const { return mClearALL; }
  ThemeLabel* theRecordTitle() const { return mTheRecordTitle; }
  ThemeLabel* RecordCreator() const { return mRecordCreator; }
  ThemeLabel* RecordNumber() const { return mRecordNumber; }
  ThemeLabel* HistoryPortalNotice() const { return mHistoryPortalNotice; }
  SimpleButton* LastRecord() const { return mLastRecord; }
  SimpleButton* nextRecord() const { return mNextRecord; }
  SimpleButton* PrevousRecord() const { return mPrevousRecord; }
  SimpleButton* FirstRecord() const { return mFirstRecord; }
  Canvas* statusButton() const { return mStatusButton; }
  ThemeLabel* theTitle() const { return mTheTitle; }
  Canvas* exitbutton() const { return mExitbutton; }
  LCHGraphWidget* theLCHGraph() const { return mTheLCHGraph; }
  DensityDeltaEWidget* DensityDeltaEWidget1() const { return mDensityDeltaEWidget1; }
  NumericWidget* NumericWidget1() const { return mNumericWidget1; }
  G7Results* G7Results1() const { return mG7Results1; }
  ColorMeasurementDashboard* ColorMeasurementDashboard1() const { return mColorMeasurementDashboard1; }
  ColorBar* TheColorBar() const { return mTheColorBar; }
  ThemeLabel* Label5() const { return mLabel5; }
  ThemeLabel* Label3() const { return mLabel3; }
  ThemeLabel* Label2() const { return mLabel2; }
  ThemeLabel* CreatorFilterLabel() const { return mCreatorFilterLabel; }
  QComboBox* CreatorFilter() const { return mCreatorFilter; }
  ThemeLabel* HistorySuggestionNotice() const { return mHistorySuggestionNotice; }
  MetaDataTableCtrl* MetadataList() const { return mMetadataList; }
  SimpleButton* deleteButton() const { return mDeleteButton; }
  SimpleButton* ReloadMetadataButton() const { return mReloadMetadataButton; }
  ThemeLabel* Label1() const { return mLabel1; }
  ThemeLabel* Label4() const { return mLabel4; }
  CanvasButton* dateoption(int index) const { return mDateoption.at(size_t(index)); }
  OrvelTextField* filterName() const { return mFilterName; }
  OrvelTextField* filterColors() const { return mFilterColors; }
  OrvelTextField* filterComments() const { return mFilterComments; }
  PagePanel* dateOptionPanel() const { return mDateOptionPanel; }
  QDateEdit* onDate() const { return mOnDate; }
  QDateEdit* afterDate() const { return mAfterDate; }
  QDateEdit* BeforeDate() const { return mBeforeDate; }
  QDateEdit* firstDate() const { return mFirstDate; }
  QDateEdit* secondDate() const { return mSecondDate; }
  SimpleButton* applyFilterButton1() const { return mApplyFilterButton1; }
  SimpleButton* ClearALL1() const { return mClearALL1; }
  QTreeWidget* ColorUsage() const { return mColorUsage; }
  SimpleButton* deleteButton1() const { return mDeleteButton1; }
  ThemeLabel* Label6() const { return mLabel6; }
  SimpleButton* ResumeMeasurementButton() const { return mResumeMeasurementButton; }
  ListBox* MetaDataKeys() const { return mMetaDataKeys; }
  OrvelTextField* colorSearch() const { return mColorSearch; }

private:
  RoundRectangle* CurrentSwatch() const { return mCurrentSwatch; }
  PagePanel* PagePanel1() const { return mPagePanel1; }
  SpectralCurveWidget* curveWidget() const { return mCurveWidget; }

  QVDPortal::PortalClient& mClient;
  QVDPortal::HistoryValuesSession& mValues;  // the filter lists' counts and the values collection's
  QVDPortal::PortalState& mPortal;           // the client's, and the session's

  // --- Paging state of the search last applied (HistoryBrowserSearch.cpp) -----------------------------

  bool historySelectLastAfterSearch = false;
  qint64 historyLocalCount = 0;   // local jobs after the portal's pages, as last counted
  qint64 historyLocalStart = -1;  // the local page shown, by its first position; -1 none
  // The search shown was answered by the local history alone: its pages hold every local job,
  // those the portal holds too.
  bool historyFromThisComputer = false;
  // The count of a search answered from this computer, and the criteria its end answers; none
  // once the history it counted is left.
  QFutureWatcher<void> mLocalCount;
  bool mCountingLocally = false;  // from the count's start to the end of its answer
  std::optional<T7NApp::HistorySearchCriteria> mLocalCountCriteria;

  // The texts of the notice above the colour bar (showPortalNotice, showHistoryRepair).
  QString mPortalNoticeText;
  QString mRepairNoticeText;
  void placeNotice();

  // --- Filter state (HistoryFilters.cpp) -------------------------------------------------------

  QString historySuggestionScopeKey;
  bool populatingCreatorFilter = false;
  QFutureWatcher<void> mSuggestionCounts;  // the lists' local counts made on a worker thread

  // --- Controls --------------------------------------------------------------------------------

  PagePanel* mPagePanel2 = nullptr;
  SimpleButton* mModifyFIlterButton = nullptr;
  SimpleButton* mClearRecord = nullptr;
  SimpleButton* mClearALL = nullptr;
  ThemeLabel* mTheRecordTitle = nullptr;
  ThemeLabel* mRecordCreator = nullptr;
  ThemeLabel* mRecordNumber = nullptr;
  ThemeLabel* mHistoryPortalNotice = nullptr;
  SimpleButton* mLastRecord = nullptr;
  SimpleButton* mNextRecord = nullptr;
  SimpleButton* mPrevousRecord = nullptr;
  SimpleButton* mFirstRecord = nullptr;
  Canvas* mStatusButton = nullptr;
  RoundRectangle* mCurrentSwatch = nullptr;
  ThemeLabel* mTheTitle = nullptr;
  Canvas* mExitbutton = nullptr;
  PagePanel* mPagePanel1 = nullptr;
  SpectralCurveWidget* mCurveWidget = nullptr;
  LCHGraphWidget* mTheLCHGraph = nullptr;
  DensityDeltaEWidget* mDensityDeltaEWidget1 = nullptr;
  NumericWidget* mNumericWidget1 = nullptr;
  G7Results* mG7Results1 = nullptr;
  ColorMeasurementDashboard* mColorMeasurementDashboard1 = nullptr;
  ColorBar* mTheColorBar = nullptr;
  ThemeLabel* mLabel5 = nullptr;
  ThemeLabel* mLabel3 = nullptr;
  ThemeLabel* mLabel2 = nullptr;
  ThemeLabel* mCreatorFilterLabel = nullptr;
  QComboBox* mCreatorFilter = nullptr;
  ThemeLabel* mHistorySuggestionNotice = nullptr;
  MetaDataTableCtrl* mMetadataList = nullptr;
  SimpleButton* mDeleteButton = nullptr;
  SimpleButton* mReloadMetadataButton = nullptr;
  ThemeLabel* mLabel1 = nullptr;
  ThemeLabel* mLabel4 = nullptr;
  std::array<CanvasButton*, 7> mDateoption{};
  OrvelTextField* mFilterName = nullptr;
  OrvelTextField* mFilterColors = nullptr;
  OrvelTextField* mFilterComments = nullptr;
  PagePanel* mDateOptionPanel = nullptr;
  QDateEdit* mOnDate = nullptr;
  QDateEdit* mAfterDate = nullptr;
  QDateEdit* mBeforeDate = nullptr;
  QDateEdit* mFirstDate = nullptr;
  QDateEdit* mSecondDate = nullptr;
  SimpleButton* mApplyFilterButton1 = nullptr;
  SimpleButton* mClearALL1 = nullptr;
  QTreeWidget* mColorUsage = nullptr;
  SimpleButton* mDeleteButton1 = nullptr;
  ThemeLabel* mLabel6 = nullptr;
  SimpleButton* mResumeMeasurementButton = nullptr;
  ListBox* mMetaDataKeys = nullptr;
  OrvelTextField* mColorSearch = nullptr;
};
