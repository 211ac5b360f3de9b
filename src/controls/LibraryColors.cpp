/*
 * Fills a list with colours, optionally narrowed by a search text and ordered by their difference
 * from a reference, and reports its selection and row count through signals. AddWIthFilters has
 * filterAndOrder work out the result apart from the rows, then appends it in one go. While
 * pauseUpdates is set, addColor and AddWIthFilters leave out their own signals and ping reports
 * the state afterwards; the selection model's connection does not look at that flag.
 */
#include "controls/LibraryColors.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "colour/CMLab.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/cmSpectral.h"
#include "controls/T7NExtensionsLists.h"
#include "platform/Errors.h"

namespace {

bool sameText(const QString& first, const QString& second) { return first.compare(second, Qt::CaseInsensitive) == 0; }

// Only the text is lowered here, so the key must arrive trimmed and in lower case, as
// filterAndOrder prepares it.
bool contains(const QString& text, const QString& key) { return text.trimmed().toLower().contains(key); }

// The colour's Lab value under the reference's conditions, or nothing when the colour was not
// taken under them (a colorimeter's reference accepts any measurement condition) or is neither
// a Lab nor a spectral value.
std::shared_ptr<CMLab> sampleUnder(const CMLab& reference, const std::shared_ptr<CMColor>& colour) {
  const auto sameCondition = [&](const QString& mode) {
    return reference.Colorimeter || sameText(mode, reference.MeasurementMode);
  };
  // A Lab value is not converted, so its illuminant and observer must already match the
  // reference's. A spectral value is computed for them below, so only its measurement mode can
  // rule it out.
  if (const auto lab = std::dynamic_pointer_cast<CMLab>(colour)) {
    const bool sameLight =
        sameText(lab->Illuminant(), reference.Illuminant()) && sameText(lab->Observer(), reference.Observer());
    return sameLight && sameCondition(lab->MeasurementMode) ? lab : nullptr;
  }
  if (const auto spectral = std::dynamic_pointer_cast<cmSpectral>(colour)) {
    if (!sameCondition(spectral->MeasurementMode)) return nullptr;
    return spectral->ToLab(reference.Illuminant(), reference.Observer());
  }
  return nullptr;
}

}  // namespace

LibraryColors::LibraryColors(QWidget* parent) : OwnerDrawnList(parent), mRows(new Rows(this)) {
  setRows(mRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDefaultRowHeight(90);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { announceSelection(); });
  // Double-clicking the row already selected changes no selection, so it is announced from here.
  connect(this, &QAbstractItemView::doubleClicked, this, [this] { announceSelection(); });
}

void LibraryColors::showEvent(QShowEvent* event) {
  OwnerDrawnList::showEvent(event);
  // Opening is raised on the first showing only, not each time the list is hidden and shown again.
  if (!mOpened) {
    mOpened = true;
    emit Opening();
  }
}

void LibraryColors::announceSelection() { emit ShowColor(getSelectedColor()); }

void LibraryColors::showUpdate() { emit Updated(RowCount()); }

void LibraryColors::addColor(const Colour& colour, bool select) {
  if (!colour) return;
  mRows->appendRow();
  // The tag is set before any selection is made, because announcing a selection reads the colour
  // from its row.
  T7NExtensions::LastAddedRowTag(*mRows, colour);
  // Selects the first row, not the added one, and only when nothing is selected: an existing
  // selection stays.
  if (select && SelectedRowIndex() < 0) setSelectedRowIndex(0);
  if (pauseUpdates) return;
  announceSelection();
  showUpdate();
  RefreshCell(RowCount() - 1);
}

LibraryColors::Selection LibraryColors::filterAndOrder(const QString& searchText,
                                                       const std::shared_ptr<CMLab>& reference,
                                                       const QList<Colour>& colours, T7NCM::DeltaETypes type) {
  // Weighted differences have no formula of their own here: those lists order by CIEDE2000.
  if (type == T7NCM::DeltaETypes::EvaluatedOnly || type == T7NCM::DeltaETypes::WeightedLCH)
    type = T7NCM::DeltaETypes::CIE2000;
  // With a reference, colours and differences run in parallel, one difference per colour; without
  // one, differences stays empty and the colours keep their given order.
  Selection kept;
  kept.demethname = T7NCM::DeltaETypeToString(type);
  const QString key = searchText.trimmed().toLower();
  for (const Colour& colour : colours) {
    if (!colour) continue;
    if (!key.isEmpty() && !contains(colour->name, key) && !contains(colour->Comment, key)) continue;
    if (reference) {
      try {
        const std::shared_ptr<CMLab> sample = sampleUnder(*reference, colour);
        if (!sample) continue;
        const double difference = T7NCM::calculateDeltaE(type, reference, sample);
        // A NaN would break the ordering the sort below relies on. Throwing hands it to the catch,
        // which leaves out this colour and goes on with the next.
        if (std::isnan(difference)) throw RuntimeException(QStringLiteral("no colour difference"));
        kept.differences.push_back(difference);
      } catch (const std::exception& failure) {
        qWarning() << "LibraryColors: left out" << colour->name << "-" << failure.what();
        continue;
      }
    }
    kept.colours.push_back(colour);
  }
  if (!kept.differences.empty()) {
    // Sorting indices lets both lists be rearranged alike: differences 3, 1, 2 give the order 1,
    // 2, 0. The stable sort keeps equally distant colours in their given order.
    std::vector<size_t> order(kept.colours.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return kept.differences[a] < kept.differences[b]; });
    Selection sorted{{}, {}, kept.demethname};
    for (const size_t i : order) {
      sorted.colours.push_back(kept.colours[i]);
      sorted.differences.push_back(kept.differences[i]);
    }
    kept = std::move(sorted);
  }
  return kept;
}

void LibraryColors::AddWIthFilters(const QString& searchText, const std::shared_ptr<CMLab>& reference,
                                   const QList<Colour>& colours, T7NCM::DeltaETypes type) {
  mRows->removeAllRows();
  demethname.clear();
  // Tells of a reference only: a search by text alone leaves it false, though demethname is then
  // still filled in below.
  HasFilter = reference != nullptr;
  std::vector<Colour> listed;
  std::vector<ReferenceDifference> cells;
  if (searchText.trimmed().isEmpty() && !reference) {
    listed.reserve(size_t(colours.size()));
    for (const Colour& colour : colours)
      if (colour) listed.push_back(colour);
  } else {
    Selection kept = filterAndOrder(searchText, reference, colours, type);
    demethname = kept.demethname;
    listed = std::move(kept.colours);
    // Without a reference there are no differences, so no cells are made.
    for (const double difference : kept.differences) cells.push_back({difference, reference});
  }
  // Counted now, because the list is moved from on the next line.
  const int added = int(listed.size());
  mRows->appendRows(std::move(listed), std::move(cells));
  // The window hears of every row, as if each had been added alone, unless updates are paused.
  if (!pauseUpdates) {
    // Three rows give Updated(1), Updated(2) and Updated(3), each after a ShowColor(nullptr).
    for (int rows = 1; rows <= added; ++rows) {
      emit ShowColor(nullptr);
      emit Updated(rows);
    }
  }
  if (RowCount() > 0) setSelectedRowIndex(0);
}

// Row -1 empties the list, a row past the end is ignored, and anything below -1 throws into the
// handler at the bottom.
void LibraryColors::Delete(int row) {
  if (row >= RowCount()) return;
  try {
    if (row == -1) {
      mRows->removeAllRows();
      showUpdate();
      return;
    }
    if (row < -1) throw OutOfBoundsException(QStringLiteral("No row %1.").arg(row));
    // The framework's list leaves no row selected when the selected one goes.
    if (RowSelectedAt(row)) setSelectedRowIndex(-1);
    mRows->removeRowAt(row);
    viewport()->update();
    // The first row takes over when the deleted row was the selected one; a selection elsewhere is
    // left alone.
    if (SelectedRowIndex() < 0 && RowCount() > 0) setSelectedRowIndex(0);
    announceSelection();
    showUpdate();
  } catch (const std::exception&) {
    // After a failure the window is told to show no colour, and still gets the current row count.
    emit ShowColor(nullptr);
    showUpdate();
  }
}

QList<LibraryColors::Colour> LibraryColors::GetAllColors() const {
  QList<Colour> all;
  for (int row = 0; row < RowCount(); ++row)
    if (const Colour colour = mRows->rowTag(row)) all.append(colour);
  return all;
}

// Row -1 stands for the selected row.
LibraryColors::Colour LibraryColors::getSelectedColor(int row) const {
  return mRows->rowTag(row == -1 ? SelectedRowIndex() : row);
}

// Unlike GetAllColors, this does not skip a selected row whose tag is null.
QList<LibraryColors::Colour> LibraryColors::getSelectedColors() const {
  QList<Colour> selected;
  for (int row = 0; row < RowCount(); ++row)
    if (RowSelectedAt(row)) selected.append(mRows->rowTag(row));
  return selected;
}

// Ends the pause and reports the selection and row count once; signals held back meanwhile are not
// replayed.
void LibraryColors::ping() {
  pauseUpdates = false;
  announceSelection();
  showUpdate();
}
