#include "colour_views/LibraryColors.h"

#include <QDebug>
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
};

// Every colour's Lab value under the reference's conditions, none for one that was not taken
// under them. Readings follow one another under the same conditions, so the last answer is
// kept: the list copy held with it keeps its identity, and a changed list is a new one.
const std::vector<std::optional<LabNumbers>>& samplesUnder(const CMLab& reference,
                                                           const QList<LibraryColors::Colour>& colours) {
  struct Answer {
    QList<LibraryColors::Colour> colours;
    Conditions conditions;
    std::vector<std::optional<LabNumbers>> samples;
  };
  static std::optional<Answer> last;
  const Conditions asked{reference.Illuminant(), reference.Observer(), reference.MeasurementMode, reference.Colorimeter};
  if (last && last->colours.constData() == colours.constData() && last->colours.size() == colours.size() &&
      last->conditions == asked)
    return last->samples;

  std::vector<std::optional<LabNumbers>> samples(size_t(colours.size()));
  for (qsizetype i = 0; i < colours.size(); ++i) {
    const LibraryColors::Colour& colour = colours[i];
    if (!colour) continue;
    try {
      if (const std::shared_ptr<CMLab> sample = sampleUnder(reference, colour))
        samples[size_t(i)] = LabNumbers{sample->L(), sample->a(), sample->b()};
    } catch (const std::exception& failure) {
      qWarning() << "LibraryColors: left out" << colour->name << "-" << failure.what();
    }
  }
  last = Answer{colours, asked, std::move(samples)};
  return last->samples;
}

// Every colour's difference from the reference, NaN for one left out. A search keystroke asks
// again for the same reading, list and formula, so the last answer is kept as well.
const std::vector<double>& differencesTo(const CMLab& reference, const QList<LibraryColors::Colour>& colours,
                                         T7NCM::DeltaETypes type) {
  struct Answer {
    QList<LibraryColors::Colour> colours;
    LabNumbers reference;
    Conditions conditions;
    T7NCM::DeltaETypes type;
    std::vector<double> differences;
  };
  static std::optional<Answer> last;
  const LabNumbers value{reference.L(), reference.a(), reference.b()};
  const Conditions conditions{reference.Illuminant(), reference.Observer(), reference.MeasurementMode,
                              reference.Colorimeter};
  if (last && last->type == type && last->colours.constData() == colours.constData() &&
      last->colours.size() == colours.size() && last->conditions == conditions && last->reference.L == value.L &&
      last->reference.a == value.a && last->reference.b == value.b)
    return last->differences;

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
  last = Answer{colours, value, conditions, type, std::move(differences)};
  return last->differences;
}

}  // namespace

LibraryColors::LibraryColors(QWidget* parent) : OwnerDrawnList(parent), mRows(new Rows(this)) {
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

void LibraryColors::announceSelection() { emit ShowColor(getSelectedColor()); }

void LibraryColors::showUpdate() { emit Updated(RowCount()); }

void LibraryColors::addColor(const Colour& colour, bool select) {
  if (!colour) return;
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
                                                       const QList<Colour>& colours, T7NCM::DeltaETypes type) {
  // Weighted differences have no formula of their own here: those lists order by CIEDE2000.
  if (type == T7NCM::DeltaETypes::EvaluatedOnly || type == T7NCM::DeltaETypes::WeightedLCH)
    type = T7NCM::DeltaETypes::CIE2000;
  Selection kept;
  kept.demethname = T7NCM::DeltaETypeToString(type);
  const std::vector<double>* differences = reference ? &differencesTo(*reference, colours, type) : nullptr;
  const QString key = searchText.trimmed();
  std::vector<size_t> order;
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
  if (differences)
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return (*differences)[a] < (*differences)[b]; });
  kept.colours.reserve(order.size());
  for (const size_t i : order) {
    kept.colours.push_back(colours[qsizetype(i)]);
    if (differences) kept.differences.push_back((*differences)[i]);
  }
  return kept;
}

void LibraryColors::AddWIthFilters(const QString& searchText, const std::shared_ptr<CMLab>& reference,
                                   const QList<Colour>& colours, T7NCM::DeltaETypes type) {
  mRows->removeAllRows();
  demethname.clear();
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
    for (const double difference : kept.differences) cells.push_back({difference, reference});
  }
  const int added = int(listed.size());
  mRows->appendRows(std::move(listed), std::move(cells));
  // The window hears of every row, as if each had been added alone, unless updates are paused.
  if (!pauseUpdates) {
    for (int rows = 1; rows <= added; ++rows) {
      emit ShowColor(nullptr);
      emit Updated(rows);
    }
  }
  if (RowCount() > 0) setSelectedRowIndex(0);
}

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
    if (SelectedRowIndex() < 0 && RowCount() > 0) setSelectedRowIndex(0);
    announceSelection();
    showUpdate();
  } catch (const std::exception&) {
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

LibraryColors::Colour LibraryColors::getSelectedColor(int row) const {
  return mRows->rowTag(row == -1 ? SelectedRowIndex() : row);
}

QList<LibraryColors::Colour> LibraryColors::getSelectedColors() const {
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
