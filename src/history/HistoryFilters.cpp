#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QHeaderView>
#include <QTreeWidget>
#include <array>

#include "colour_views/MetaDataTableCtrl.h"
#include "controls/CanvasButton.h"
#include "controls/ListBox.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "history/HistoryControl.h"
#include "history_values/HistorySuggestions.h"
#include "history_values/QVDPortalHistoryValues.h"
#include "platform/NumberFormat.h"
#include "portal/QVDPortalHistorySearch.h"
#include "portal_state/QVDPortal.h"
#include "texts/Translations.h"

namespace {

constexpr int kNameColumn = 0;
constexpr int kCountColumn = 1;
constexpr int kCellTag = Qt::UserRole;
constexpr int kSmallButtonFontSize = 14;
constexpr int kLastDateOption = 6;
constexpr int kSearchPage = 1;

QString normalisedID(const QVariant& tag) { return tag.toString().trimmed().toLower(); }

QString dateOptionCaption(int index) {
  switch (index) {
    case 0:
      return Translations::kLast30days();
    case 1:
      return Translations::kNoFilter();
    case 2:
      return Translations::kOnDate();
    case 3:
      return Translations::kAfterDate();
    case 4:
      return Translations::kBeforedate();
    case 5:
      return Translations::kWithinDates();
    case kLastDateOption:
      return Translations::kThisYear();
    default:
      return {};
  }
}

// A row of the colour-usage list; the list's order comes from the panel's row comparison.
class ColorUsageRow : public QTreeWidgetItem {
 public:
  using Comparison = std::function<bool(const QTreeWidgetItem&, const QTreeWidgetItem&, int, int&)>;
  explicit ColorUsageRow(Comparison compare) : mCompare(std::move(compare)) {}

  bool operator<(const QTreeWidgetItem& other) const override {
    int result = 0;
    const int column = treeWidget() ? treeWidget()->sortColumn() : kNameColumn;
    if (mCompare(*this, other, column, result)) return result < 0;
    return QTreeWidgetItem::operator<(other);
  }

 private:
  Comparison mCompare;
};

// Sets a flag for as long as it lives, and clears it on every way out.
class FlagHold {
 public:
  explicit FlagHold(bool& flag) : mFlag(flag) { mFlag = true; }
  ~FlagHold() { mFlag = false; }
  FlagHold(const FlagHold&) = delete;
  FlagHold& operator=(const FlagHold&) = delete;

 private:
  bool& mFlag;
};

}  // namespace

// --- Creator filter -----------------------------------------------------------------------------

void HistoryControl::PopulateCreatorFilter(bool keepChoice) {
  const bool keep = keepChoice && mCreatorFilter->currentIndex() >= 0;
  const QString previousID = keep ? normalisedID(mCreatorFilter->currentData()) : QString();
  const QString ownID = mPortal.AuthenticatedUserID();
  QString ownLabel = mPortal.RememberedEmail().trimmed();
  const QList<T7NApp::CreatorOption> choices = T7NApp::JobHistory::CreatorOptions(mPortal, historyPage);
  if (!choices.isEmpty() && !choices.first().second.trimmed().isEmpty()) ownLabel = choices.first().second.trimmed();
  if (ownLabel.isEmpty()) ownLabel = QStringLiteral("Me");

  const FlagHold populating(populatingCreatorFilter);
  mCreatorFilter->clear();
  mCreatorFilter->addItem(QStringLiteral("My jobs \u2014 ") + ownLabel, ownID);
  mCreatorFilter->addItem(QStringLiteral("All visible users"), QString());
  for (const auto& [choiceID, choiceLabel] : choices) {
    if (choiceID.isNull() || choiceLabel.isNull()) continue;
    const QString id = choiceID.trimmed().toLower();
    if (id.isEmpty() || id == ownID) continue;
    const QString label = choiceLabel.trimmed();
    mCreatorFilter->addItem(label.isEmpty() ? QStringLiteral("Workspace user") : label, id);
  }

  const QString wantedID = keep ? previousID : ownID;
  mCreatorFilter->setCurrentIndex(0);
  for (int row = 0; row < mCreatorFilter->count(); ++row) {
    const QVariant tag = mCreatorFilter->itemData(row);
    if (tag.isValid() && normalisedID(tag) == wantedID) {
      mCreatorFilter->setCurrentIndex(row);
      break;
    }
  }
}

QString HistoryControl::SelectedCreatorUserID() {
  const QString ownID = mPortal.AuthenticatedUserID().trimmed().toLower();
  if (mCreatorFilter->currentIndex() < 0) return ownID;
  const QVariant tag = mCreatorFilter->currentData();
  return tag.isValid() ? normalisedID(tag) : ownID;
}

void HistoryControl::CreatorFilter_SelectionChanged() {
  if (populatingCreatorFilter) return;
  reloadSuggestionLists();
}

// --- Filter suggestions -------------------------------------------------------------------------

void HistoryControl::LoadHistorySuggestions(bool force, QVDPortal::ReloadReach reach) {
  QVDPortal::BeginHistorySuggestions(mClient, mValues, force, reach);
  if (QVDPortal::HistorySuggestionsInProgress(mValues)) T7NApp::ListSuggestionCapturesAhead(mValues);
  PortalHistorySuggestionsChanged(true);
}

void HistoryControl::PortalHistorySuggestionsChanged(bool refresh) {
  const QString key = mPortal.HistorySuggestionAccessKey();
  const bool sameScope = key.compare(historySuggestionScopeKey, Qt::CaseInsensitive) == 0;
  if (!sameScope) {
    // Nothing of another workspace or user may stay on show.
    historySuggestionScopeKey = key;
    mMetadataList->RemoveAll();
    mMetaDataKeys->clear();
    mColorUsage->clear();
    theColors.clear();
  }
  const QString status = QVDPortal::HistorySuggestionStatus(mValues);
  mHistorySuggestionNotice->setText(status);
  mHistorySuggestionNotice->setToolTip(status);
  const bool collecting = QVDPortal::HistorySuggestionsInProgress(mValues);
  mReloadMetadataButton->setEnabled(!collecting);
  mDeleteButton1->setEnabled(!collecting);
  if (!refresh) return;
  PopulateCreatorFilter(sameScope);
  // New values of the same history keep the lists on show while their counts are made: emptied,
  // they were drawn blank and again, at every start's first opening of the page, with what they
  // had shown. The counts' end fills them. A history changed meanwhile empties them as ever: it
  // is asked first, since a count of the changed history started here may end before the question
  // and leave counts that stand for it, while the lists show those of the history before.
  if (sameScope && T7NApp::SuggestionCountsWaitOnlyForNewValues(mValues) && !suggestionCountsAtHand()) return;
  reloadSuggestionLists();
}

void HistoryControl::clearSearchPage() {
  // Set apart from every access key: the next suggestions refill the lists and creator choices.
  historySuggestionScopeKey.clear();
  for (OrvelTextField* field : {mFilterName, mFilterColors, mFilterComments, mColorSearch}) field->setText({});
  mMetadataList->RemoveAll();
  mMetaDataKeys->clear();
  theColors.clear();
  mColorUsage->clear();
  const FlagHold populating(populatingCreatorFilter);
  mCreatorFilter->clear();
}

void HistoryControl::PortalHistoryChanged() {
  UpdateHistorySearchAvailability();
  PortalHistorySuggestionsChanged(true);
  if (mPagePanel2->currentIndex() == kSearchPage) LoadHistorySuggestions(true);
}

void HistoryControl::ReloadMetadataButton_Pressed() { LoadHistorySuggestions(true); }

// In a large history the local counts behind the lists take seconds after a change this program
// did not make itself: they are made on a worker thread, and the lists stay empty until they
// arrive rather than the page waiting for them or showing the counts of an earlier history. New
// cloud values of the unchanged history are no such change (PortalHistorySuggestionsChanged).
bool HistoryControl::suggestionCountsAtHand() {
  // While a count is on its way the lists wait for its end, which asks again.
  if (mSuggestionCounts.isRunning()) return false;
  if (T7NApp::SuggestionCountsAtHand(mValues)) return true;
  ++localCountsAsked;
  QFuture<void> ahead = T7NApp::CountSuggestionsAhead(mValues);
  // A count that is over already (one that just landed, or none could be started because the
  // history cannot be read) is not watched: its end would reload the lists, which would ask again
  // at once and for as long as the page is open.
  if (ahead.isFinished()) return T7NApp::SuggestionCountsAtHand(mValues);
  mSuggestionCounts.setFuture(ahead);
  return false;
}

// --- Metadata keys and values -------------------------------------------------------------------

void HistoryControl::reloadSuggestionLists() {
  MergeHistoryMetadataFields();
  ReloadColorUsage();
  ReloadMetadataValues();
}

void HistoryControl::loadMetadata() {
  mMetadataList->setFields(suggestionCountsAtHand() ? T7NApp::GetMetaDataFieldNames(mValues, SelectedCreatorUserID())
                                                    : QStringList());
  mMetadataList->setValueColumnFormat(MetadataTable::CellTypes::TextField);
}

void HistoryControl::MergeHistoryMetadataFields() {
  if (!suggestionCountsAtHand()) return;
  mMetadataList->MergeFields(T7NApp::GetMetaDataFieldNames(mValues, SelectedCreatorUserID()));
  mMetadataList->setValueColumnFormat(MetadataTable::CellTypes::TextField);
}

void HistoryControl::ReloadMetadataValues() {
  const QString key = mMetadataList->getSelectedKey().trimmed();
  const QStringList values = key.isEmpty() || !suggestionCountsAtHand()
                                 ? QStringList()
                                 : T7NApp::getMetaDataValuesForKey(mValues, key, SelectedCreatorUserID());
  // The same values stay as they are: a reload at each change of the history (the sync's
  // uploads among them) would otherwise redraw the page and lose the pick.
  QStringList shown;
  for (int row = 0; row < mMetaDataKeys->count(); ++row) shown << mMetaDataKeys->item(row)->text();
  if (shown == values) return;
  mMetaDataKeys->clear();
  mMetaDataKeys->addItems(values);
}

void HistoryControl::MetadataList_SelectionChanged() { ReloadMetadataValues(); }

bool HistoryControl::MetadataList_BlockEdit() { return false; }

void HistoryControl::MetaDataKeys_SelectionChanged() {
  const QList<QListWidgetItem*> selected = mMetaDataKeys->selectedItems();
  if (selected.isEmpty()) return;
  const QString value = selected.first()->text();
  if (value.trimmed().isEmpty()) return;
  mMetadataList->SetValueAtSelection(value);
}

void HistoryControl::deleteButton_Opening() { mDeleteButton->setFontSize(kSmallButtonFontSize); }

void HistoryControl::deleteButton_Pressed() { mMetadataList->ClearAllValues(); }

void HistoryControl::ReloadMetadataButton_Opening() { mReloadMetadataButton->setFontSize(kSmallButtonFontSize); }

// --- Colour usage -------------------------------------------------------------------------------

void HistoryControl::ReloadColorUsage() {
  const QList<T7NApp::SuggestionPair> usage =
      suggestionCountsAtHand() ? T7NApp::getColorUsage(mValues, SelectedCreatorUserID())
                               : QList<T7NApp::SuggestionPair>();
  // Unchanged counts leave the rows, their order and the pick alone, unless the rows went.
  const bool rowsShown = mColorUsage->topLevelItemCount() > 0 || theColors.isEmpty();
  if (usage == theColors && rowsShown) return;
  mColorUsage->clear();
  theColors = usage;
  showFilteredCOlors();
}

void HistoryControl::showFilteredCOlors() {
  // Sorting stays off while the rows go in, so that they are ordered once rather than per row.
  mColorUsage->setSortingEnabled(false);
  mColorUsage->clear();
  const QString search = mColorSearch->getText().trimmed().toLower();
  const auto compare = [this](const QTreeWidgetItem& row1, const QTreeWidgetItem& row2, int column, int& result) {
    return ColorUsage_RowComparison(row1, row2, column, result);
  };
  QList<QTreeWidgetItem*> rows;
  // Thousands of colours share a few hundred counts: each count is written out once.
  QHash<qint64, QString> countTexts;
  for (const auto& [name, count] : std::as_const(theColors)) {
    if (!search.isEmpty() && !name.toLower().trimmed().contains(search)) continue;
    auto* row = new ColorUsageRow(compare);
    row->setText(kNameColumn, name);
    auto text = countTexts.find(count);
    if (text == countTexts.end())
      text = countTexts.insert(count, NumberFormat::formatInvariant(double(count), QStringLiteral("###,###,##0")));
    row->setText(kCountColumn, *text);
    row->setData(kCountColumn, kCellTag, count);
    rows.append(row);
  }
  mColorUsage->addTopLevelItems(rows);
  // Most used first, the order the history gives them in. Turning sorting on sorts by the
  // indicator: sorting by the column as well sorted the thousands of rows twice.
  mColorUsage->header()->setSortIndicator(kCountColumn, Qt::DescendingOrder);
  mColorUsage->setSortingEnabled(true);
}

bool HistoryControl::ColorUsage_RowComparison(const QTreeWidgetItem& row1, const QTreeWidgetItem& row2, int column,
                                              int& result) const {
  if (column == kNameColumn) return false;
  const qint64 first = row1.data(kCountColumn, kCellTag).toLongLong();
  const qint64 second = row2.data(kCountColumn, kCellTag).toLongLong();
  result = first > second ? 1 : (first < second ? -1 : 0);
  return true;
}

// The name joins the colour filter unless the filter already names that colour; a name that
// only contains it ("red" beside "dark red") is another colour.
void HistoryControl::ColorUsage_SelectionChanged() {
  const QList<QTreeWidgetItem*> selected = mColorUsage->selectedItems();
  if (selected.isEmpty()) return;
  const QString name = selected.first()->text(kNameColumn).trimmed();
  if (name.isEmpty()) return;
  const QString current = mFilterColors->getText();
  for (const QString& listed : current.split(QLatin1Char(','))) {
    if (listed.trimmed().compare(name, Qt::CaseInsensitive) == 0) return;
  }
  const QString trimmed = current.trimmed();
  const bool needsSeparator = !trimmed.isEmpty() && !trimmed.endsWith(QLatin1Char(','));
  mFilterColors->setText(current + (needsSeparator ? QStringLiteral(",") : QString()) + name);
}

void HistoryControl::colorSearch_TextChanged() { showFilteredCOlors(); }

// --- Dates --------------------------------------------------------------------------------------

void HistoryControl::dateoption_Opening(int index) {
  CanvasButton* option = mDateoption.at(size_t(index));
  option->FontName = QStringLiteral("Arial Narrow");
  option->FontSize = 18;
  option->hasRadioButton = true;
  option->setSelected(false);
  option->ButtonFillColor = T7NGUI::SmartWhite();
  option->TextColor = T7NGUI::SmartBlack();
  option->setTopline(false);
  option->setTitle(dateOptionCaption(index));
  if (index == 0) option->setSelected(true);
  if (index == kLastDateOption) option->isBottom = true;
  updateTheTitle();
}

void HistoryControl::dateoption_Tapped(int index) {
  for (int i = 0; i < int(mDateoption.size()); ++i) mDateoption.at(size_t(i))->setSelected(i == index);
  mDateOptionPanel->setCurrentIndex(index);
}

// Today's date as the user's clock has it: the current moment given as the maximum came out as
// yesterday's date between local midnight and universal midnight.
void HistoryControl::datePicker_Opening(QDateEdit* picker) { picker->setMaximumDate(QDate::currentDate()); }

void HistoryControl::firstDate_DateChanged(const QDate& date) { mSecondDate->setMinimumDate(date); }

void HistoryControl::secondDate_DateChanged(const QDate& date) { mFirstDate->setMaximumDate(date); }

// --- Page ---------------------------------------------------------------------------------------

void HistoryControl::ClearALL1_Pressed() { mPagePanel2->setCurrentIndex(0); }
