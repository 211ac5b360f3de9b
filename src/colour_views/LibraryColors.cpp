#include "colour_views/LibraryColors.h"

#include <QDebug>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include "colour/CMLab.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/cmSpectral.h"
#include "colour_views/T7NExtensionsLists.h"
#include "platform/Errors.h"

namespace {

bool sameText(const QString& first, const QString& second) { return first.compare(second, Qt::CaseInsensitive) == 0; }

// The colour's Lab value under the reference's conditions, or nothing when the colour was not
// taken under them (a colorimeter's reference accepts any measurement condition) or is neither
// a Lab nor a spectral value.
std::shared_ptr<CMLab> sampleUnder(const CMLab& reference, const std::shared_ptr<CMColor>& colour) {
  const auto sameCondition = [&](const QString& mode) {
    return reference.Colorimeter || sameText(mode, reference.MeasurementMode);
  };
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

// What of a reference decides which colours compare with it and how: the conditions it was
// taken under.
struct Conditions {
  QString illuminant, observer, mode;
  bool colorimeter;
  bool operator==(const Conditions&) const = default;
};

struct LabNumbers {
  double L, a, b;
  bool operator==(const LabNumbers&) const = default;
};

}  // namespace

// What a list worked out for its last ordered fill. Readings follow one another under the same
// conditions, and a search keystroke asks again for the same reading, list and formula, so each
// list keeps its own answers: the lookup's server list, refilled before the local one at every
// reading, must not make the local list work everything out afresh. The list copy held keeps its
// identity, and a changed list is a new one.
class LibraryColors::Differences {
public:
  // Every colour's difference from the reference, NaN for one left out.
  const std::vector<double>& to(const CMLab& reference, const QList<Colour>& colours, T7NCM::DeltaETypes type) {
    const LabNumbers value{reference.L(), reference.a(), reference.b()};
    const Conditions conditions = conditionsOf(reference);
    if (mDifferences && mDifferences->type == type && mDifferences->reference == value &&
        sameList(mDifferences->colours, colours) && mDifferences->conditions == conditions)
      return mDifferences->differences;

    const std::vector<std::optional<LabNumbers>>& samples = samplesUnder(reference, colours);
    const T7NCM::LabFormula formula = T7NCM::labFormula(type);
    std::vector<double> differences(samples.size(), std::numeric_limits<double>::quiet_NaN());
    for (size_t i = 0; i < samples.size(); ++i) {
      if (!samples[i]) continue;
      const LabNumbers& sample = *samples[i];
      differences[i] = formula ? formula(value.L, value.a, value.b, sample.L, sample.a, sample.b) : -1.0;
      if (std::isnan(differences[i]))
        qWarning() << "LibraryColors: left out" << colours[qsizetype(i)]->name << "- no colour difference";
    }
    mDifferences = DifferencesAnswer{colours, value, conditions, type, std::move(differences)};
    return mDifferences->differences;
  }

private:
  struct SamplesAnswer {
    QList<Colour> colours;
    Conditions conditions;
    std::vector<std::optional<LabNumbers>> samples;
  };
  struct DifferencesAnswer {
    QList<Colour> colours;
    LabNumbers reference;
    Conditions conditions;
    T7NCM::DeltaETypes type;
    std::vector<double> differences;
  };

  static Conditions conditionsOf(const CMLab& reference) {
    return {reference.Illuminant(), reference.Observer(), reference.MeasurementMode, reference.Colorimeter};
  }
  static bool sameList(const QList<Colour>& kept, const QList<Colour>& asked) {
    return kept.constData() == asked.constData() && kept.size() == asked.size();
  }

  // Every colour's Lab value under the reference's conditions, none for one that was not taken
  // under them.
  const std::vector<std::optional<LabNumbers>>& samplesUnder(const CMLab& reference, const QList<Colour>& colours) {
    const Conditions asked = conditionsOf(reference);
    if (mSamples && sameList(mSamples->colours, colours) && mSamples->conditions == asked) return mSamples->samples;

    std::vector<std::optional<LabNumbers>> samples(size_t(colours.size()));
    for (qsizetype i = 0; i < colours.size(); ++i) {
      const Colour& colour = colours[i];
      if (!colour) continue;
      try {
        if (const std::shared_ptr<CMLab> sample = sampleUnder(reference, colour))
          samples[size_t(i)] = LabNumbers{sample->L(), sample->a(), sample->b()};
      } catch (const std::exception& failure) {
        qWarning() << "LibraryColors: left out" << colour->name << "-" << failure.what();
      }
    }
    mSamples = SamplesAnswer{colours, asked, std::move(samples)};
    return mSamples->samples;
  }

  std::optional<SamplesAnswer> mSamples;
  std::optional<DifferencesAnswer> mDifferences;
};

LibraryColors::LibraryColors(QWidget* parent)
    : OwnerDrawnList(parent), mRows(new Rows(this)), mDifferences(std::make_unique<Differences>()) {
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
  mRows->appendRow();
  T7NExtensions::LastAddedRowTag(*mRows, colour);
  if (select && SelectedRowIndex() < 0) setSelectedRowIndex(0);
  if (pauseUpdates) return;
  announceSelection();
  showUpdate();
  RefreshCell(RowCount() - 1);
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
  const std::vector<double>* differences = reference ? &mDifferences->to(*reference, colours, type) : nullptr;
  const QString key = searchText.trimmed();
  std::vector<size_t>& order = kept.places;
  order.reserve(size_t(colours.size()));
  for (qsizetype i = 0; i < colours.size(); ++i) {
    const Colour& colour = colours[i];
    if (!colour) continue;
    if (!key.isEmpty() && !colour->name.contains(key, Qt::CaseInsensitive) &&
        !colour->Comment.contains(key, Qt::CaseInsensitive))
      continue;
    if (differences && std::isnan((*differences)[size_t(i)])) continue;
    order.push_back(size_t(i));
  }
  kept.ordered = order.size();
  if (differences) {
    // The place in the list breaks a tie, so the first rows are those a stable sort puts first.
    kept.ordered = std::min(ordered, order.size());
    std::partial_sort(order.begin(), order.begin() + qsizetype(kept.ordered), order.end(), [&](size_t a, size_t b) {
      const double first = (*differences)[a], second = (*differences)[b];
      return first < second || (first == second && a < b);
    });
  }
  kept.colours.reserve(order.size());
  for (const size_t i : order) {
    kept.colours.push_back(colours[qsizetype(i)]);
    if (differences) kept.differences.push_back((*differences)[i]);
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
  demethname.clear();
  HasFilter = reference != nullptr;
  std::vector<Colour> listed;
  std::vector<ReferenceDifference> cells;
  try {
    if (searchText.trimmed().isEmpty() && !reference) {
      listed.reserve(size_t(colours.size()));
      for (const Colour& colour : colours)
        if (colour) listed.push_back(colour);
    } else {
      Selection kept = filterAndOrder(searchText, reference, colours, type, size_t(rowsOnShow()));
      demethname = kept.demethname;
      listed = std::move(kept.colours);
      cells.reserve(kept.differences.size());
      for (const double difference : kept.differences) cells.push_back({difference, reference});
      if (kept.ordered < kept.places.size()) {
        kept.places.erase(kept.places.begin(), kept.places.begin() + qsizetype(kept.ordered));
        mUnordered = Unordered{int(kept.ordered), std::move(kept.places)};
        QTimer::singleShot(0, this, [this] { orderRowsTo(std::numeric_limits<int>::max()); });
      }
    }
  } catch (...) {
    mRows->removeAllRows();
    throw;
  }
  const int added = int(listed.size());
  mRows->replaceRows(std::move(listed), std::move(cells));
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
  const size_t count = rest.places.size();
  std::vector<size_t> byNearness(count);
  std::iota(byNearness.begin(), byNearness.end(), size_t(0));
  std::vector<Colour> tags(count);
  std::vector<ReferenceDifference> cells(count);
  for (size_t i = 0; i < count; ++i) {
    tags[i] = mRows->rowTag(rest.from + int(i));
    cells[i] = mRows->cellTag(rest.from + int(i));
  }
  std::sort(byNearness.begin(), byNearness.end(), [&](size_t a, size_t b) {
    const double first = cells[a].difference, second = cells[b].difference;
    return first < second || (first == second && rest.places[a] < rest.places[b]);
  });
  for (size_t i = 0; i < count; ++i) {
    mRows->setRowTag(rest.from + int(i), std::move(tags[byNearness[i]]));
    mRows->setCellTag(rest.from + int(i), std::move(cells[byNearness[i]]));
  }
  viewport()->update();
}

LibraryColors::ReferenceDifference LibraryColors::cellTag(int row) const {
  orderRowsTo(row);
  return mRows->cellTag(row);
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
    if (const Colour colour = mRows->rowTag(row)) all.append(colour);
  return all;
}

LibraryColors::Colour LibraryColors::getSelectedColor(int row) const {
  if (row == -1) row = SelectedRowIndex();
  orderRowsTo(row);
  return mRows->rowTag(row);
}

QList<LibraryColors::Colour> LibraryColors::getSelectedColors() const {
  orderRowsTo(std::numeric_limits<int>::max());
  QList<Colour> selected;
  for (int row = 0; row < RowCount(); ++row)
    if (RowSelectedAt(row)) selected.append(mRows->rowTag(row));
  return selected;
}

void LibraryColors::ping() {
  pauseUpdates = false;
  announceSelection();
  showUpdate();
}
