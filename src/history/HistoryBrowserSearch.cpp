// The history browser's search and paging: the search page read into criteria, the portal's page
// asked for and merged with its local copies, the local pages after the portal's last one, the
// record navigation and closing, and the record view's counter and buttons.

#include <QDateEdit>
#include <QLocale>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <utility>

#include "controls/CanvasButton.h"
#include "colour_views/ColorBar.h"
#include "colour_views/MetaDataTableCtrl.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "history/HistoryControl.h"
#include "model/PatchSet.h"
#include "platform/GA4.h"
#include "platform/WriteFailure.h"
#include "platform/NumberFormat.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal/QVDPortalSync.h"
#include "portal_state/QVDPortal.h"
#include "job_results/ColorMeasurementDashboard.h"
#include "g7_results/G7Results.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace {

// Shared by the search button and the record counter, which both show it while searching() holds.
const QString kSearching = QStringLiteral("Searching...");
const QString kHistorySearch = QStringLiteral("History search");
const QString kCount = QStringLiteral("###,###,##0");
const QString kPortalJobsLeftOut =
    QStringLiteral("Working offline: only the jobs on this computer are shown. The portal's jobs are left out "
                   "until it answers.");

// Midnight at the start of the day, in local time.
QDateTime startOf(const QDate& day) { return QDateTime(day, QTime(0, 0)); }

QString counted(qint64 number) { return NumberFormat::format(double(number), kCount); }

}  // namespace

// --- Reading the search page ---------------------------------------------------------------------

T7NApp::OptionalDateConstraint HistoryControl::selectedDateFilter() const {
  // The first selected option wins. Option 1, like no selection at all, reaches the default and
  // sets no date limit.
  int option = -1;
  for (int index = 0; index <= 6 && option < 0; ++index) {
    if (dateoption(index)->getSelected()) option = index;
  }
  const QDate today = QDate::currentDate();
  switch (option) {
  using T7NApp::DateConstraint;
  // Counted back in whole days: on 31 March at 15:00 the search starts at 1 March, 00:00.
  case 0: return DateConstraint::After(startOf(QDateTime::currentDateTime().addDays(-30).date()));
  // One day is a range from its midnight to its last full second.
  case 2: return DateConstraint::Range(startOf(onDate()->date()), QDateTime(onDate()->date(), QTime(23, 59, 59)));
  case 3: return DateConstraint::After(startOf(afterDate()->date()));
  case 4: return DateConstraint::Before(startOf(BeforeDate()->date()));
  // "Within dates" ends where the second day begins.
  case 5: return DateConstraint::Range(startOf(firstDate()->date()), startOf(secondDate()->date()));
  case 6: return DateConstraint::After(startOf(QDate(today.year(), 1, 1)));
  default: return std::nullopt;
  }
}

QStringList HistoryControl::typedColors() const {
  QStringList colors = filterColors()->getText().trimmed().toLower().split(QLatin1Char(','));
  // Runs backwards so that removing an entry does not shift those still to be visited. " Cyan,
  // ,Magenta " gives "cyan" and "magenta"; an empty field gives an empty list.
  for (qsizetype i = colors.size() - 1; i >= 0; --i) {
    colors[i] = colors[i].trimmed();
    if (colors[i].isEmpty()) colors.removeAt(i);
  }
  return colors;
}

QList<QPair<QString, QString>> HistoryControl::typedMetadata() const {
  QList<QPair<QString, QString>> pairs;
  for (const auto& [key, value] : MetadataList()->getMetadata()) {
    // A pair counts only when both sides hold more than blanks. Trimming serves the test alone:
    // the pair is passed on as typed.
    if (!key.trimmed().isEmpty() && !value.trimmed().isEmpty()) pairs.append({key, value});
  }
  return pairs;
}

T7NApp::HistorySearchCriteria HistoryControl::typedCriteria() {
  T7NApp::HistorySearchCriteria criteria;
  // The name keeps its case, while comment and colours are lowered here.
  criteria.name = filterName()->getText().trimmed();
  criteria.comment = filterComments()->getText().toLower().trimmed();
  criteria.colorNames = typedColors();
  criteria.metadata = typedMetadata();
  criteria.dates = selectedDateFilter();
  criteria.creator = SelectedCreatorUserID();
  return criteria;
}

// --- The search ------------------------------------------------------------------------------------

bool HistoryControl::portalKnownAway() const { return mPortal.UsingOfflineCache() || QVDPortal::PortalIsAway(mClient); }

bool HistoryControl::searchAvailable() const {
  // With the portal away a search still works on the local jobs, provided the workspace they are
  // looked up under is known.
  return mPortal.HistorySearchReady() || (portalKnownAway() && !mPortal.HistoryWorkspaceID().isEmpty());
}

void HistoryControl::applyFilterButton1_Pressed() {
  // Checked again on the press, as the portal's state may have changed since the button was last
  // enabled; the refresh then brings the button up to date.
  if (!searchAvailable() || searching()) {
    UpdateHistorySearchAvailability();
    return;
  }
  historySelectLastAfterSearch = false;
  doRunFilters(true, 0, false);
}

// Does two jobs. With startPortalSearch it starts a search that answers later, and the result
// tells whether it started; pageOffset matters only here. Without it, the portal page already
// received is merged with the local jobs at once, and the result tells whether any record was
// found. keepRecordsIfNone matters only there.
bool HistoryControl::doRunFilters(bool startPortalSearch, qint64 pageOffset, bool keepRecordsIfNone) {
  if (startPortalSearch && !searchAvailable()) {
    UpdateHistorySearchAvailability();
    return false;
  }
  // Both stay off until updateHistoryControls sets them again from the records then held.
  ClearRecord()->setEnabled(false);
  ClearALL()->setEnabled(false);
  if (!startPortalSearch) return findLocalStage(keepRecordsIfNone);
  // A portal known not to answer would only keep the operator waiting for its time-out.
  if (portalKnownAway()) return searchThisComputer(typedCriteria());
  // The criteria are remembered here: the pages that follow are searched with them, whatever the
  // search page shows by then.
  historyQuery = T7NApp::HistoryQuery{typedCriteria(), mPortal.HistoryWorkspaceID(), pageOffset};
  const bool started = QVDPortal::BeginHistorySearch(mClient, *historyQuery, searchEnd());
  UpdateHistorySearchAvailability();
  return started;
}

QVDPortal::HistorySearchEnd HistoryControl::searchEnd() {
  // A browser closed while its search ran is told nothing.
  return [browser = QPointer<HistoryControl>(this)](bool success, const QString& message, const T7NApp::PortalPage& page) {
    if (browser) browser->PortalHistorySearchFinished(success, message, page);
  };
}

QVDPortal::HistoryPaging HistoryControl::portalPaging() const { return mPortal.HistorySearchPaging(historyPage); }

// Covers both the portal's search and the count on the helper thread, so that buttons, counter and
// paging treat the two alike.
bool HistoryControl::searching() const { return mPortal.HistorySearchInProgress() || mCountingLocally; }

// Starts the local search and returns at once; LocalCountFinished carries on with the remembered
// criteria. The result means that the count was started, not that jobs were found, and is false
// while another count runs.
bool HistoryControl::searchThisComputer(const T7NApp::HistorySearchCriteria& criteria) {
  if (mCountingLocally) return false;
  // Counted here, a large history's first count would read every job's key with the window
  // standing still; LocalCount remembers it, so that the answer only reads it.
  mLocalCountCriteria = criteria;
  // Set ahead of the updates below, which ask searching() and would otherwise still show the idle
  // state.
  mCountingLocally = true;
  // The helper thread gets its own copy of the criteria but a reference to mPortal, which must
  // therefore outlive the run.
  mLocalCount.setFuture(QtConcurrent::run([&portal = mPortal, criteria] {
    try {
      T7NApp::JobHistory::LocalCount(portal, criteria);
    } catch (const std::exception&) {
      // The answer counts again, and tells what failed.
    }
  }));
  // These three change just the buttons and the counter. A full updateHistoryControls would also
  // load the shown record again.
  UpdateHistorySearchAvailability();
  updateNavigationButtons();
  showRecordCounter();
  return true;
}

void HistoryControl::LocalCountFinished() {
  // Cleared first, since answering refreshes the controls and these would still show a running
  // search. The exchange below empties the remembered criteria, so one count is answered at most
  // once.
  mCountingLocally = false;
  // A history left meanwhile (ForgetShownHistory) is not shown.
  if (const auto criteria = std::exchange(mLocalCountCriteria, std::nullopt)) answerFromThisComputer(*criteria);
  else updateHistoryControls();
}

bool HistoryControl::answerFromThisComputer(const T7NApp::HistorySearchCriteria& criteria) {
  // No portal page stands beside these jobs: a page kept from an earlier search would page past
  // them.
  historyPage.reset();
  // The query, the flag and the count must all be in place before showLocalPage: it checks the
  // query's workspace and the count, and the flag makes it read all local jobs instead of only
  // those the portal does not have. With a count of 0 it answers false and the no-results path
  // follows.
  historyQuery = T7NApp::HistoryQuery{criteria, mPortal.HistoryWorkspaceID(), 0};
  historyFromThisComputer = true;
  historyLocalCount = T7NApp::JobHistory::LocalCount(mPortal, criteria);
  showPortalNotice(kPortalJobsLeftOut);
  if (showLocalPage(0, false)) {
    showFoundRecords(false);
    return true;
  }
  showNoResults();
  return false;
}

bool HistoryControl::findLocalStage(bool keepRecordsIfNone) {
  const T7NApp::HistoryQuery query = historyQuery.value_or(T7NApp::HistoryQuery{});
  const QList<T7NApp::JobHistoryPtr> found = T7NApp::JobHistory::Search(mPortal, query, historyPage);
  // Counted even when nothing was found, because the caller then turns to the local pages, and
  // these open only with a count above 0.
  historyLocalCount = T7NApp::JobHistory::LocalOnlyCount(mPortal, query, historyPage);
  if (found.isEmpty()) {
    // The old records stay on view while the caller tries the next page.
    if (keepRecordsIfNone) return false;
    records.clear();
    currentRecordIdx = -1;
    historyLocalStart = -1;
    updateHistoryControls();
    return false;
  }
  records = found;
  // A start of -1 marks the shown page as a portal page, not a local one. The index of -1 makes
  // updateHistoryControls pick the first record.
  historyLocalStart = -1;
  currentRecordIdx = -1;
  updateHistoryControls();
  PagePanel1()->setCurrentIndex(0);
  return true;
}

// Ends every portal search, whether begun by the search button or by paging. When the portal has
// gone away, the remembered criteria are searched locally; any other failure shows a message and
// leaves the records as they are; a success is merged with the local jobs, and empty pages are
// passed over.
void HistoryControl::PortalHistorySearchFinished(bool success, const QString& message,
                                                 const T7NApp::PortalPage& page) {
  UpdateHistorySearchAvailability();
  // The portal gave no answer: what is here is shown at once, as the next search would show it.
  if (!success && portalKnownAway() && historyQuery) {
    historySelectLastAfterSearch = false;
    searchThisComputer(historyQuery->criteria);
    return;
  }
  if (!success) {
    historySelectLastAfterSearch = false;
    T7NApp::T7NMessageBox(kHistorySearch, message.trimmed().isEmpty()
                                              ? QStringLiteral("History search could not be completed. Please try again.")
                                              : message);
    updateHistoryControls();
    return;
  }
  // Stored before doRunFilters, which merges this page and works out the local count against it.
  historyPage = page;
  historyFromThisComputer = false;
  showPortalNotice({});
  // The jobs of the page that are too large to be shown.
  if (!message.trimmed().isEmpty()) T7NApp::T7NMessageBox(kHistorySearch, message.trimmed());
  PopulateCreatorFilter(true);
  if (doRunFilters(false, 0, true)) {
    showFoundRecords(historySelectLastAfterSearch);
    return;
  }
  const auto [offset, limit, total] = portalPaging();
  // Each skip starts a new search that ends in this method again. With a limit of 50 and a total
  // of 120, empty pages lead from offset 0 to 50 and 100; there 150 is no longer below 120 and the
  // local pages take over.
  if (offset + limit < total) {
    // A page that yields no job is skipped; the portal's last page hands on to the local pages.
    LoadHistoryPage(offset + limit, false);
  } else if (showLocalPage(0, false)) {
    showFoundRecords(false);
  } else {
    showNoResults();
  }
}

void HistoryControl::showFoundRecords(bool selectLast) {
  // Used when paging backwards: the operator stepped back from the first record of the later page
  // and so lands on the last one of this page.
  if (selectLast && !records.isEmpty()) {
    currentRecordIdx = records.size() - 1;
    updateHistoryControls();
  }
  historySelectLastAfterSearch = false;
  PagePanel2()->setCurrentIndex(0);
  // The count is that of the records in the current page, not of the whole search.
  GA4::AddEvent(QStringLiteral("history_search_changed"), {{QStringLiteral("count"), qint64(records.size())}});
}

void HistoryControl::showNoResults() {
  historySelectLastAfterSearch = false;
  // The view is emptied before the message is shown, so no record of an earlier search stands
  // behind it.
  records.clear();
  currentRecordIdx = -1;
  historyLocalStart = -1;
  updateHistoryControls();
  T7NApp::T7NMessageBox(Translations::kNoResults(), Translations::kPleaseRefineFilters());
}

void HistoryControl::LoadHistoryPage(qint64 offset, bool selectLast) {
  // A turn of the page during a search is dropped, not queued.
  if (searching()) return;
  // A turn to a portal page while the portal is known away would wait for its time-out.
  if (portalKnownAway() && historyQuery) {
    historySelectLastAfterSearch = false;
    searchThisComputer(historyQuery->criteria);
    return;
  }
  // Has to be set before the search begins, as the handler for its end reads it to choose the
  // record.
  historySelectLastAfterSearch = selectLast;
  // The page is asked for with the remembered query at another offset, negative offsets becoming
  // 0. Without a remembered query, or when the search cannot start, the message below follows.
  if (historyQuery &&
      QVDPortal::BeginHistorySearch(mClient, historyQuery->atOffset(std::max<qint64>(0, offset)), searchEnd())) {
    updateHistoryControls();
    return;
  }
  // Taken back so that the next successful search does not open at its last record.
  historySelectLastAfterSearch = false;
  UpdateHistorySearchAvailability();
  T7NApp::T7NMessageBox(kHistorySearch,
                        QStringLiteral("The next page of History could not be loaded. Please try the search again."));
}

// --- Local pages -----------------------------------------------------------------------------------

bool HistoryControl::localPagesApply() const {
  // The local count belongs to the workspace that was searched. Once another workspace is current,
  // the count no longer applies and local paging stops.
  return historyLocalCount > 0 && historyQuery &&
         historyQuery->workspaceID.compare(mPortal.HistoryWorkspaceID(), Qt::CaseInsensitive) == 0;
}

bool HistoryControl::showingLocalPage() const { return historyLocalStart >= 0 && localPagesApply(); }

// Replaces the records with the local page at start, counted within the local jobs alone. On false
// nothing has been changed, so callers can fall back to another step.
bool HistoryControl::showLocalPage(qint64 start, bool selectLast) {
  if (!localPagesApply()) return false;
  const T7NApp::HistoryQuery query = historyQuery->atOffset(start);
  const QList<T7NApp::JobHistoryPtr> page = historyFromThisComputer
                                                ? T7NApp::JobHistory::LocalPage(mPortal, query)
                                                : T7NApp::JobHistory::LocalOnlyPage(mPortal, query, historyPage);
  if (page.isEmpty()) return false;
  records = page;
  historyLocalStart = start;
  // Here too -1 becomes the first record in updateHistoryControls.
  currentRecordIdx = selectLast ? page.size() - 1 : -1;
  updateHistoryControls();
  PagePanel1()->setCurrentIndex(0);
  return true;
}

// --- Navigation and closing ------------------------------------------------------------------------

void HistoryControl::FirstRecord_Pressed() {
  // The overall first record is on the portal's page 0 if the portal has any jobs, else on the
  // first local page. A search is started only when that page is not the one shown.
  const auto [offset, limit, total] = portalPaging();
  if (total > 0 && (offset > 0 || showingLocalPage())) {
    LoadHistoryPage(0, false);
  } else if (showingLocalPage() && historyLocalStart > 0) {
    showLocalPage(0, false);
  } else {
    // With no records the 0 is brought back to -1 by updateHistoryControls.
    currentRecordIdx = 0;
    updateHistoryControls();
  }
}

// Goes back within the page first, then to the previous local page, from the first local page to
// the portal's last, and last to the previous portal page. Each page reached this way opens at its
// last record.
void HistoryControl::PrevousRecord_Pressed() {
  const auto [offset, limit, total] = portalPaging();
  if (currentRecordIdx > 0) {
    --currentRecordIdx;
    updateHistoryControls();
  } else if (showingLocalPage() && historyLocalStart > 0) {
    showLocalPage(std::max<qint64>(0, historyLocalStart - QVDPortal::kHistoryPageSize), true);
  } else if (showingLocalPage() && total > 0 && limit > 0) {
    // Taking 1 off first keeps a full last page from being missed: with a limit of 50, a total of
    // 120 gives offset 100, and a total of 100 gives 50 instead of an empty page at 100.
    LoadHistoryPage(limit * ((total - 1) / limit), true);  // the portal's last page
  } else if (!showingLocalPage() && offset > 0) {
    LoadHistoryPage(std::max<qint64>(0, offset - limit), true);
  } else {
    updateHistoryControls();
  }
}

// The order is the reverse of going back: the rest of the page, the remaining portal pages, then
// the local pages. At the very end the controls are merely refreshed.
void HistoryControl::nextRecord_Pressed() {
  const auto [offset, limit, total] = portalPaging();
  if (currentRecordIdx < records.size() - 1) {
    ++currentRecordIdx;
    updateHistoryControls();
  } else if (showingLocalPage()) {
    if (!showLocalPage(historyLocalStart + QVDPortal::kHistoryPageSize, false)) updateHistoryControls();
  } else if (offset + limit < total) {
    LoadHistoryPage(offset + limit, false);
  } else if (!showLocalPage(0, false)) {
    updateHistoryControls();
  }
}

void HistoryControl::LastRecord_Pressed() {
  const auto [offset, limit, total] = portalPaging();
  // Start of the last local page; with pages of 50, 120 local jobs give 100. A count of 0 gives 0,
  // which goes unused because localPagesApply is then false.
  const qint64 lastLocal = QVDPortal::kHistoryPageSize * ((historyLocalCount - 1) / QVDPortal::kHistoryPageSize);
  // Local pages follow the portal's, so when they exist the last record is on the last of them. If
  // that page is already shown, or turns out empty, the code below goes on.
  if (localPagesApply() && !(showingLocalPage() && historyLocalStart == lastLocal)) {
    if (showLocalPage(lastLocal, true)) return;
  }
  if (!showingLocalPage() && total > 0 && limit > 0 && offset + limit < total) {
    LoadHistoryPage(limit * ((total - 1) / limit), true);
  } else {
    currentRecordIdx = records.size() - 1;
    updateHistoryControls();
  }
}

void HistoryControl::ClearRecord_Pressed() {
  if (currentRecordIdx < 0 || currentRecordIdx >= records.size()) return;
  // Takes the record off the list in memory; no stored job is deleted here.
  records.removeAt(currentRecordIdx);
  // The following record moves up into the same index. Removing the last of three gives min(2, 1)
  // = 1, and removing a sole record gives -1.
  currentRecordIdx = std::min<qint64>(currentRecordIdx, records.size() - 1);
  updateHistoryControls();
}

void HistoryControl::ClearALL_Pressed() {
  currentRecordIdx = -1;
  records.clear();
  updateHistoryControls();
}

// --- The record view's state -----------------------------------------------------------------------

void HistoryControl::UpdateHistorySearchAvailability() {
  const bool ready = searchAvailable();
  const bool searching = this->searching();
  // The way to the search page stays open during a search; only starting another one is barred.
  ModifyFIlterButton()->setEnabled(ready);
  ModifyFIlterButton()->setCaption(Translations::kModifySearchParameters());
  applyFilterButton1()->setEnabled(ready && !searching);
  applyFilterButton1()->setCaption(searching ? kSearching : Translations::kSearchHistory());
}

// A failed write has one title wherever it happens.
void HistoryControl::ProblemSavingColorBarMessage(const QString& reason) {
  T7NApp::T7NMessageBox(Translations::kCouldNotSave(),
                        WriteFailure::withReason(Translations::kProblemSavingColorBar(), reason));
}

// Brings the whole record view in line with records, index and paging, so code that changes any of
// these calls it afterwards. The fields are cleared first and filled again by showRecord, which
// keeps nothing of the previous record when the new one lacks a value.
void HistoryControl::updateHistoryControls() {
  UpdateHistorySearchAvailability();
  const bool any = !records.isEmpty();
  for (SimpleButton* button : {ClearALL(), ClearRecord(), ResumeMeasurementButton()}) button->setEnabled(any);
  ColorMeasurementDashboard1()->setComment({});
  ColorMeasurementDashboard1()->setJobName({});
  RecordCreator()->setText({});
  ColorMeasurementDashboard1()->setMetadata({});
  // Settles the index before the buttons and the counter read it: -1 becomes the first record, and
  // an index past the end becomes the last. With no records it ends at -1.
  if (currentRecordIdx == -1 && any) currentRecordIdx = 0;
  if (currentRecordIdx > records.size() - 1) currentRecordIdx = records.size() - 1;
  updateNavigationButtons();
  // A shortcut reaches the menu's items without opening the menu.
  Event_MenuBarSelected();
  if (!any) {
    // An empty set rather than none: only a set tells the views that no patch is shown.
    TheColorBar()->setPatchSet(std::make_shared<PatchSet>());
    theRecordTitle()->setText(Translations::kNoSelection());
    RecordNumber()->setText(QStringLiteral("0/0"));
    G7Results1()->setPatchSet(nullptr, true);
    return;
  }
  showRecordCounter();
  showRecord(records.at(currentRecordIdx));
}

void HistoryControl::updateNavigationButtons() {
  const auto [offset, limit, total] = portalPaging();
  const bool searching = this->searching();
  const bool local = showingLocalPage();
  // On a local page, portal jobs count as earlier records, whatever the position within the local
  // pages.
  const bool before = currentRecordIdx > 0 || offset > 0 || (local && (historyLocalStart > 0 || total > 0));
  // Something follows if the page has more records, another portal page remains, local pages come
  // after the portal's, or more local jobs remain: a start of 50 with 50 records out of 120 leaves
  // 20.
  const bool after = currentRecordIdx < records.size() - 1 || (!local && offset + limit < total) ||
                     (!local && localPagesApply()) || (local && historyLocalStart + records.size() < historyLocalCount);
  FirstRecord()->setEnabled(!searching && before);
  PrevousRecord()->setEnabled(!searching && before);
  nextRecord()->setEnabled(!searching && currentRecordIdx >= 0 && after);
  LastRecord()->setEnabled(!searching && currentRecordIdx >= 0 && after);
}

void HistoryControl::showRecordCounter() {
  if (searching()) {
    RecordNumber()->setText(kSearching);
    return;
  }
  const auto [offset, limit, total] = portalPaging();
  // Local jobs are numbered after all portal jobs. With 120 portal and 30 local jobs, the fifth
  // record of the first local page reads 125/150.
  const qint64 local = localPagesApply() ? historyLocalCount : 0;
  qint64 position = currentRecordIdx + 1;
  qint64 count = records.size();
  if (showingLocalPage()) {
    position += total + historyLocalStart;
    count = total + local;
  } else if (total > 0) {
    position += offset;
    // A page merged with local copies may hold more records than the portal counted: offset 100
    // with 25 records and a total of 120 counts as 125, so the position cannot pass the count.
    count = std::max(total, offset + qint64(records.size())) + local;
  }
  RecordNumber()->setText(counted(position) + QLatin1Char('/') + counted(count));
}

void HistoryControl::showRecord(const T7NApp::JobHistoryPtr& record) {
  // Only the shown record keeps its decoded job: stepping through a page would otherwise hold
  // every job of it.
  for (const T7NApp::JobHistoryPtr& other : records) {
    if (other != record) other->releaseDecodedJob();
  }
  // Null for a missing record as well as for one whose job cannot be had; both are shown as no
  // selection.
  const PatchSetPtr job = record ? record->job() : nullptr;
  TheColorBar()->setPatchSet(job ? job : std::make_shared<PatchSet>());
  G7Results1()->setPatchSet(job, true);
  // The creator needs no clearing here, since updateHistoryControls has emptied it before this
  // call.
  if (!job) {
    ColorMeasurementDashboard1()->clearMetadata();
    ColorMeasurementDashboard1()->setComment({});
    ColorMeasurementDashboard1()->setJobName({});
    theRecordTitle()->setText(Translations::kNoSelection());
    return;
  }
  ColorMeasurementDashboard1()->setMetadata(job->getMetadata());
  ColorMeasurementDashboard1()->setComment(job->Notes);
  ColorMeasurementDashboard1()->setJobName(job->Name);
  RecordCreator()->setText(Translations::kCreatedBy() + QLatin1Char(' ') + record->CreatorLabel(mPortal));
  theRecordTitle()->setText(record->jobDate.isValid() ? QLocale().toString(record->jobDate, QLocale::ShortFormat)
                                                      : Translations::kDateNotRecorded());
}
