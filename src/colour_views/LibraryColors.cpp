#include "colour_views/LibraryColors.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include "colour/CMLab.h"
#include "colour/T7NCMDeltaE.h"
#include "colour_views/LibraryColorsOrdering.h"
#include "colour_views/LibraryColorsSearch.h"
#include "platform/Errors.h"

using ColourOrdering::Marks;
using ColourOrdering::Ranked;
using ColourSearch::SearchKey;

LibraryColors::LibraryColors(QWidget* parent)
    : OwnerDrawnList(parent), mRows(new Rows(this)), mDifferences(std::make_unique<Differences>()),
      mSearchTexts(std::make_unique<SearchTexts>()) {
  setRows(mRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDefaultRowHeight(90);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { announceSelection(); });
  connect(this, &QAbstractItemView::doubleClicked, this, [this] { announceSelection(); });
}

void LibraryColors::showEvent(QShowEvent* event) {
  OwnerDrawnList::showEvent(event);
  if (!mOpened) {
    mOpened = true;
    emit Opening();
  }
}

LibraryColors::~LibraryColors() = default;

void LibraryColors::announceSelection() { emit ShowColor(getSelectedColor()); }

void LibraryColors::showUpdate() { emit Updated(RowCount()); }

void LibraryColors::addColor(const Colour& colour, bool select) {
  if (!colour) return;
  orderRowsTo(std::numeric_limits<int>::max());
  mListed.append(colour);
  mRows->appendRow(mListed.size() - 1);
  if (select && SelectedRowIndex() < 0) setSelectedRowIndex(0);
  if (pauseUpdates) return;
  announceSelection();
  showUpdate();
  RefreshCell(RowCount() - 1);
}

void LibraryColors::prepareFor(const std::shared_ptr<CMLab>& expected, const QList<Colour>& colours) {
  if (!expected) return;
  const bool pending = mPreparation.has_value();
  mPreparation = Preparation{expected, colours};
  if (pending) return;
  QTimer::singleShot(0, this, [this] {
    if (!mPreparation) return;
    const Preparation preparation = std::move(*mPreparation);
    mPreparation.reset();
    mDifferences->prepare(*preparation.expected, preparation.colours);
  });
}

LibraryColors::Selection LibraryColors::filterAndOrder(const QString& searchText,
                                                       const std::shared_ptr<CMLab>& reference,
                                                       const QList<Colour>& colours, T7NCM::DeltaETypes type,
                                                       size_t ordered) const {
  // Weighted differences have no formula of their own here: those lists order by CIEDE2000.
  if (type == T7NCM::DeltaETypes::EvaluatedOnly || type == T7NCM::DeltaETypes::WeightedLCH)
    type = T7NCM::DeltaETypes::CIE2000;
  Selection kept;
  kept.demethname = T7NCM::DeltaETypeToString(type);
  const std::shared_ptr<DifferencesAnswer> differences =
      reference ? mDifferences->to(*reference, colours, type) : nullptr;
  const SearchKey key(searchText);
  std::vector<size_t>& order = kept.places;
  order.reserve(size_t(colours.size()));
  const Marks* found = key.text.isEmpty() ? nullptr : &mSearchTexts->find(key, colours);
  for (qsizetype i = 0; i < colours.size(); ++i) {
    if (!colours[i] || (found && !(*found)[size_t(i)])) continue;
    if (differences && differences->leftOut(size_t(i))) continue;
    order.push_back(size_t(i));
  }
  kept.ordered = order.size();
  if (differences) {
    if (ordered < order.size()) differences->workOutNearest(order, ordered);
    else
      for (const size_t i : order) differences->at(i);
    // Those worked out now without a difference are left out. The colours not worked out are
    // sure to have one, and follow the rows put in order. The differences worked out are put in
    // order side by side with their places: a keystroke orders 10,000 of them. Those not worked
    // out move up to the front of `order` meanwhile, in the order they stood.
    std::vector<Ranked> known;
    known.reserve(order.size());
    size_t unknown = 0;
    for (const size_t i : order) {
      if (!differences->known(i)) order[unknown++] = i;
      else if (const double difference = differences->knownAt(i); !std::isnan(difference)) known.push_back({difference, i});
    }
    // The place in the list breaks a tie, so the first rows are those a stable sort puts first.
    kept.ordered = std::min(ordered, known.size());
    std::partial_sort(known.begin(), known.begin() + qsizetype(kept.ordered), known.end());
    order.resize(unknown);
    order.insert(order.begin(), known.size(), 0);
    kept.differences.assign(order.size(), std::numeric_limits<double>::quiet_NaN());
    for (size_t row = 0; row < known.size(); ++row) {
      order[row] = known[row].place;
      kept.differences[row] = known[row].value;
    }
    kept.answer = differences;
  }
  return kept;
}

int LibraryColors::rowsOnShow() const {
  constexpr int kFewest = 32;
  return std::max(kFewest, viewport()->height() / std::max(DefaultRowHeight(), 1) + 2);
}

void LibraryColors::AddWIthFilters(const QString& searchText, const std::shared_ptr<CMLab>& reference,
                                   const QList<Colour>& colours, T7NCM::DeltaETypes type) {
  mUnordered.reset();
  // A fill against a reading works out what the readings need; a preparation still waiting
  // would only put other conditions in its place.
  if (reference) mPreparation.reset();
  demethname.clear();
  HasFilter = reference != nullptr;
  std::vector<qsizetype> listed;
  std::vector<Cell> cells;
  try {
    if (searchText.trimmed().isEmpty() && !reference) {
      listed.reserve(size_t(colours.size()));
      for (qsizetype i = 0; i < colours.size(); ++i)
        if (colours[i]) listed.push_back(i);
    } else {
      Selection kept = filterAndOrder(searchText, reference, colours, type, size_t(rowsOnShow()));
      demethname = kept.demethname;
      listed.assign(kept.places.begin(), kept.places.end());
      cells.reserve(kept.differences.size());
      for (const double difference : kept.differences) cells.push_back({difference, true});
      if (kept.ordered < kept.places.size()) {
        mUnordered = Unordered{int(kept.ordered), std::move(kept.answer)};
        QTimer::singleShot(0, this, [this] { orderRowsTo(std::numeric_limits<int>::max()); });
      }
    }
  } catch (...) {
    mRows->removeAllRows();
    throw;
  }
  const int added = int(listed.size());
  mListed = colours;
  mReference = reference;
  if (added > 0 && added == RowCount()) {
    // A reading refills as many rows as the list has: laying 10,000 rows out again took longer
    // than ordering them, so the rows keep their layout. As after a reset, the selection and
    // current row go without a word, so that selecting row 0 below is heard.
    selectionModel()->reset();
    mRows->retagRows(std::move(listed), std::move(cells));
    viewport()->update();
  } else {
    mRows->replaceRows(std::move(listed), std::move(cells));
  }
  // The window hears of every row, as if each had been added alone, unless updates are paused.
  if (!pauseUpdates) {
    for (int rows = 1; rows <= added; ++rows) {
      emit ShowColor(nullptr);
      emit Updated(rows);
    }
  }
  if (RowCount() > 0) setSelectedRowIndex(0);
}

void LibraryColors::orderRowsTo(int row) const {
  if (!mUnordered || row < mUnordered->from) return;
  const Unordered rest = std::move(*mUnordered);
  mUnordered.reset();
  const size_t count = size_t(std::max(RowCount() - rest.from, 0));
  std::vector<size_t> byNearness(count);
  std::iota(byNearness.begin(), byNearness.end(), size_t(0));
  std::vector<qsizetype> places(count);
  std::vector<Cell> cells(count);
  for (size_t i = 0; i < count; ++i) {
    places[i] = mRows->rowTag(rest.from + int(i));
    cells[i] = mRows->cellTag(rest.from + int(i));
    if (std::isnan(cells[i].difference)) cells[i].difference = rest.differences->at(size_t(places[i]));
  }
  std::sort(byNearness.begin(), byNearness.end(), [&](size_t a, size_t b) {
    const double first = cells[a].difference, second = cells[b].difference;
    return first < second || (first == second && places[a] < places[b]);
  });
  for (size_t i = 0; i < count; ++i) {
    mRows->setRowTag(rest.from + int(i), places[byNearness[i]]);
    mRows->setCellTag(rest.from + int(i), cells[byNearness[i]]);
  }
  viewport()->update();
}

LibraryColors::ReferenceDifference LibraryColors::cellTag(int row) const {
  orderRowsTo(row);
  const Cell cell = mRows->cellTag(row);
  return {cell.difference, cell.againstReference ? mReference : nullptr};
}

QString LibraryColors::rowName(int row) const {
  if (row < 0 || row >= RowCount()) return {};
  orderRowsTo(row);
  const Colour colour = colourAt(row);
  return colour ? colour->name : QString();
}

LibraryColors::Colour LibraryColors::colourAt(int row) const {
  if (row < 0 || row >= RowCount()) return nullptr;
  return mListed.value(mRows->rowTag(row));
}

void LibraryColors::Delete(int row) {
  if (row >= RowCount()) return;
  try {
    if (row == -1) {
      mUnordered.reset();
      mRows->removeAllRows();
      showUpdate();
      return;
    }
    if (row < -1) throw OutOfBoundsException(QStringLiteral("No row %1.").arg(row));
    orderRowsTo(std::numeric_limits<int>::max());
    // The framework's list leaves no row selected when the selected one goes.
    if (RowSelectedAt(row)) setSelectedRowIndex(-1);
    mRows->removeRowAt(row);
    viewport()->update();
    if (SelectedRowIndex() < 0 && RowCount() > 0) setSelectedRowIndex(0);
    announceSelection();
    showUpdate();
  } catch (const std::exception&) {
    emit ShowColor(nullptr);
    showUpdate();
  }
}

QList<LibraryColors::Colour> LibraryColors::GetAllColors() const {
  orderRowsTo(std::numeric_limits<int>::max());
  QList<Colour> all;
  for (int row = 0; row < RowCount(); ++row)
    if (const Colour colour = colourAt(row)) all.append(colour);
  return all;
}

LibraryColors::Colour LibraryColors::getSelectedColor(int row) const {
  if (row == -1) row = SelectedRowIndex();
  orderRowsTo(row);
  return colourAt(row);
}

QList<LibraryColors::Colour> LibraryColors::getSelectedColors() const {
  orderRowsTo(std::numeric_limits<int>::max());
  QList<Colour> selected;
  for (int row = 0; row < RowCount(); ++row)
    if (RowSelectedAt(row)) selected.append(colourAt(row));
  return selected;
}

void LibraryColors::ping() {
  pauseUpdates = false;
  announceSelection();
  showUpdate();
}
