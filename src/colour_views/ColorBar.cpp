/*
 * Keeps three things in step: the rows of the list, the PatchSet behind them and the strip
 * reference derived from both. Adding and deleting change the rows and the set together;
 * showSelectedAfterEdit then repaints the rows marked as changed and emits ShowPatch, and
 * UpdateStripReference works out the division into strip rows again. The window hears of all this
 * through signals, and its display mode is asked for through GetMode. An edit that needs the set
 * throws NilObjectException when patches is null, while the selection and double-press handlers
 * catch what is thrown beneath them.
 */
#include "colour_views/ColorBar.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <utility>

#include "colour_views/T7NExtensionsLists.h"
#include "instruments/VexoGA4Analytics.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "model/StripReference.h"
#include "platform/Errors.h"

namespace {

// The edits of the rows need the set the rows belong to.
PatchSet& required(const std::shared_ptr<PatchSet>& set) {
  if (!set) throw NilObjectException(QStringLiteral("The colour bar has no patch set."));
  return *set;
}

}  // namespace

ColorBar::ColorBar(QWidget* parent) : OwnerDrawnList(parent), mRows(new Rows(this)) {
  setRows(mRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // A Qt view gets a new selection model when its model is set, so this connection has to come
  // after setRows.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Event_SelectionChanged(); });
  // Made here rather than at opening, so that a window may fill the list before showing it.
  patches = std::make_shared<PatchSet>();
  backgroundColor = T7NGUI::SmartWhite();
  Setup();
}

ColorBar::~ColorBar() = default;

void ColorBar::showEvent(QShowEvent* event) {
  OwnerDrawnList::showEvent(event);
  // Qt sends a show event each time the widget is shown again; the flag lets the mode be asked and
  // Opening be raised on the first one only.
  if (!mOpened) {
    mOpened = true;
    Event_Opening();
  }
}

void ColorBar::Event_Opening() {
  // The theme's white from the opening on, whatever the window's layout gave the list before:
  // the rows' texts and hatching are drawn for it.
  backgroundColor = T7NGUI::SmartWhite();
  mode = GetMode ? GetMode() : 0;
  Setup();
  emit Opening();
}

void ColorBar::Setup() {
  if (mode == 7)
    setDefaultRowHeight(mTinyRows ? 40 : 94);
  else
    setDefaultRowHeight(60);
}

void ColorBar::setTinyRows(bool value) {
  mTinyRows = value;
  // The window is asked again, but only the mode it gave at opening decides the height.
  if (GetMode) GetMode();
  Setup();
  viewport()->update();
}

// A press below the last row keeps the selection, and so does its release.
void ColorBar::mousePressEvent(QMouseEvent* event) {
  const int count = RowCount();
  // With no rows the limit is -1, so a press at any height from 0 on counts as below the rows.
  const int below = count > 0 ? visualRect(mRows->index(count - 1, 0)).bottom() : -1;
  mPressBelowRows = event->position().y() > below;
  if (mPressBelowRows) {
    event->accept();
    return;
  }
  OwnerDrawnList::mousePressEvent(event);
}

void ColorBar::mouseReleaseEvent(QMouseEvent* event) {
  // The flag is read and reset in one step, so it covers just the release that belongs to the
  // swallowed press and the next click starts afresh.
  if (std::exchange(mPressBelowRows, false)) {
    event->accept();
    return;
  }
  OwnerDrawnList::mouseReleaseEvent(event);
}

void ColorBar::mouseDoubleClickEvent(QMouseEvent* event) {
  OwnerDrawnList::mouseDoubleClickEvent(event);
  Event_DoublePressed();
}

void ColorBar::AcceptFileDrop(const FileTypes::Type& type) {
  if (!type || mDropTypes.contains(type)) return;
  mDropTypes.append(type);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
}

bool ColorBar::acceptsDrag(const QMimeData* item) const {
  if (!item || !item->hasUrls()) return false;
  // One matching local file is enough to accept the whole drag, so the receiver of DropObject may
  // also find URLs in it that match no registered type.
  for (const QUrl& url : item->urls()) {
    if (!url.isLocalFile()) continue;
    for (const FileTypes::Type& type : mDropTypes)
      if (type->matches(url.toLocalFile().trimmed())) return true;
  }
  return false;
}

// The list's own item dragging is not used: only files are taken, and only by the window.
void ColorBar::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void ColorBar::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptsDrag(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void ColorBar::dropEvent(QDropEvent* event) {
  if (!acceptsDrag(event->mimeData())) {
    event->ignore();
    return;
  }
  // Accepting comes before the signal because it sets the event's drop action to the proposed one,
  // which is what dropAction() then hands to the window.
  event->acceptProposedAction();
  emit DropObject(event->mimeData(), event->dropAction());
}

void ColorBar::Event_DoublePressed() {
  try {
    const Patch patch = getSelectedPatch();
    if (!patch) return;
    emit ShowPatch(patch);
    // A fixed set still has its patch shown, but the double press goes no further.
    if (patches && patches->fixed) return;
    emit PatchDoubleClicked(patch);
  } catch (const std::exception&) {
    // A failing window handler ends the double press.
  }
}

void ColorBar::Event_SelectionChanged() {
  // Rows without a selection are a passing state, as when Delete clears the selection before it
  // removes a row and selects again. An empty list does go on, so that the window is told that no
  // patch is selected.
  if (RowCount() > 0 && SelectedRowIndex() < 0) return;
  try {
    emit ShowPatch(getSelectedPatch());
    UpdateStripReference();
    viewport()->update();
  } catch (const std::exception&) {
    emit ShowPatch(nullptr);
  }
}

void ColorBar::showSelectedAfterEdit() {
  // The patch is held before the repaint, so the one shown is the one that was selected when the
  // edit ended.
  const Patch selected = getSelectedPatch();
  DisplayUpdates(false);
  emit ShowPatch(selected);
}

void ColorBar::setPatchSet(const std::shared_ptr<PatchSet>& set) {
  patches = set;
  mRows->removeAllRows();
  // Without a set the rows stay empty, and UpdateStripReference reports a null reference. The
  // return is needed because showSelectedAfterEdit would throw here.
  if (!set) {
    UpdateStripReference();
    return;
  }
  std::vector<Patch> tags;
  tags.reserve(size_t(set->count()));
  for (qint64 index = 0; index < set->count(); ++index) tags.push_back(set->getPatchAtIdx(index));
  mRows->appendRows(std::move(tags));
  if (RowCount() > 0) setSelectedRowIndex(0);
  showSelectedAfterEdit();
  UpdateStripReference();
}

void ColorBar::addPatch(const Patch& patch, bool select) {
  if (!patch) return;
  PatchSet& set = required(patches);
  mRows->appendRow();
  T7NExtensions::LastAddedRowTag(*mRows, patch);
  set.addPatch(patch, select);
  if (select) {
    // The first patch added to an empty list gets selected; an existing selection stays where it
    // is, even though another patch was added.
    if (SelectedRowIndex() < 0 && RowCount() > 0) setSelectedRowIndex(0);
    showSelectedAfterEdit();
  }
  UpdateStripReference();
}

bool ColorBar::ApplyMeasurement(const std::shared_ptr<cmSpectral>& spectrum) {
  const Patch selected = getSelectedPatch();
  if (!selected) return false;
  // A fixed set stores nothing, yet the reading counts as applied and is reported.
  required(patches).setMeasurement(selected, spectrum);
  GA4::Parameters pairs;
  VexoGA4Analytics::MeasurementToProperties(selected, QStringLiteral("color bar"), pairs);
  GA4::AddEvent(QStringLiteral("measurement"), pairs);
  DisplayUpdates(false);
  emit ShowPatch(selected);
  return true;
}

void ColorBar::Clear(int row, bool clearReference, bool clearSample) {
  if (!clearReference && !clearSample) return;
  PatchSet& set = required(patches);
  for (int i = 0; i < RowCount(); ++i) {
    // -1 takes every row. An index that no row has clears nothing, but the selected patch is still
    // shown again.
    if (row != -1 && row != i) continue;
    if (const Patch patch = mRows->rowTag(i)) {
      patch->clear(clearReference, clearSample);
      // The mark is what lets DisplayUpdates(false), reached through showSelectedAfterEdit, find
      // this row and repaint it.
      set.PatchChanged(patch);
    }
  }
  showSelectedAfterEdit();
}

void ColorBar::Delete(int row) {
  PatchSet& set = required(patches);
  // A fixed set keeps its patches; removing its rows would put the list out of step with it.
  if (set.fixed || row >= RowCount()) return;
  try {
    if (row == -1) {
      mRows->removeAllRows();
      set.RemoveAll();
      emit ShowPatch(nullptr);
      UpdateStripReference();
      return;
    }
    if (row < -1) throw OutOfBoundsException(QStringLiteral("No row %1.").arg(row));
    // The framework's list leaves no row selected when the selected one goes.
    if (RowSelectedAt(row)) setSelectedRowIndex(-1);
    // This is a shared pointer of its own, so the patch outlives the removal of its row and can
    // still be handed to the set.
    if (const Patch patch = mRows->rowTag(row)) {
      mRows->removeRowAt(row);
      set.RemovePatch(patch);
    }
    if (SelectedRowIndex() < 0 && RowCount() > 0) setSelectedRowIndex(0);
    showSelectedAfterEdit();
    UpdateStripReference();
  } catch (const std::exception&) {
    emit ShowPatch(nullptr);
    DisplayUpdates(false);
    UpdateStripReference();
  }
}

void ColorBar::DisplayUpdates(bool all) {
  PatchSet& set = required(patches);
  for (int row = 0; row < RowCount(); ++row)
    if (all || set.GetDidChange(mRows->rowTag(row))) RefreshCell(row);
  // The marks are emptied only after the loop, which reads them row by row.
  set.clearChanged();
}

QList<ColorBar::Patch> ColorBar::GetAllPatches() const {
  QList<Patch> all;
  for (int row = 0; row < RowCount(); ++row)
    if (const Patch patch = mRows->rowTag(row)) all.append(patch);
  return all;
}

T7NCM::DEResults ColorBar::GetOverallStatus() const {
  return patches ? patches->getOveralStatus() : T7NCM::DEResults::None;
}

std::shared_ptr<PatchSet> ColorBar::GetPatchSet() {
  if (!patches) patches = std::make_shared<PatchSet>();
  PatchSet::PatchList order;
  // The rows decide the order: the set is rearranged to follow them, not the other way round.
  for (int row = 0; row < RowCount(); ++row) order.append(mRows->rowTag(row));
  patches->updatePatchOrder(order);
  if (patches->count() == 0) patches->ClearTolerances();
  return patches;
}

QString ColorBar::rowName(int row) const {
  // Negative rows are stopped here because getSelectedPatch takes -1 to mean the selected row and
  // would answer with that patch's title.
  const Patch patch = row >= 0 ? getSelectedPatch(row) : nullptr;
  return patch ? patch->Title : QString();
}

ColorBar::Patch ColorBar::getSelectedPatch(int row) const {
  return mRows->rowTag(row == -1 ? SelectedRowIndex() : row);
}

void ColorBar::setSelectedPatch(const Patch& patch) {
  if (!patch) return;
  for (int row = 0; row < RowCount(); ++row) {
    if (mRows->rowTag(row) == patch) {
      setSelectedRowIndex(row);
      UpdateStripReference();
      return;
    }
  }
}

void ColorBar::setSelectedPatch(const QString& name) {
  try {
    for (int row = 0; row < RowCount(); ++row) {
      const Patch patch = mRows->rowTag(row);
      if (patch && patch->generalized().compare(name, Qt::CaseInsensitive) == 0) {
        setSelectedPatch(patch);
        return;
      }
    }
  } catch (const std::exception&) {
    // A row that cannot be read ends the search.
  }
}

void ColorBar::StripDefinitionChanged() { UpdateStripReference(); }

void ColorBar::updateall() {
  if (!patches) return;
  const Patch selected = getSelectedPatch();
  DisplayUpdates(true);
  emit ShowPatch(selected);
}

namespace {

// Division rounded up; rows must not be 0. 10 patches in 4 rows give 2 with a remainder of 2,
// hence 3 per row.
qint64 patchesPerRow(qint64 patches, qint64 rows) { return patches / rows + (patches % rows != 0 ? 1 : 0); }

}  // namespace

qint64 ColorBar::StripRowCount(qint64 patches, qint64 rows) {
  rows = qMax<qint64>(rows, 1);
  if (patches <= 0) return rows;
  // The inner call gives the row length, the outer one the rows that length fills. 9 patches asked
  // in 6 rows have 2 per row and so fill only 5 rows.
  return patchesPerRow(patches, patchesPerRow(patches, rows));
}

// Only strip rows that hold patches count: 5 patches in 4 rows are read as 2, 2 and 1.
void ColorBar::UpdateStripReference() {
  if (!patches) {
    CurrentStripReference = nullptr;
    emit StripReferenceUpdated(nullptr);
    return;
  }
  const qint64 count = patches->count();
  if (count == 0) {
    CurrentStripReference = nullptr;
    return;
  }
  // The correction is written back to the set, and it keeps the division below from dividing by 0.
  if (patches->Rows < 1) patches->Rows = 1;
  const qint64 perRow = patchesPerRow(count, patches->Rows);
  const qint64 rows = StripRowCount(count, patches->Rows);
  // With 10 patches in 4 rows perRow is 3. List row 7 lies in strip row 7 / 3 = 2, which starts at
  // 6 and holds 3 patches; list row 9 lies in strip row 3, which starts at 9 and holds 10 - 3 * 3
  // = 1. No selection counts as list row 0.
  const qint64 selectedRow = qMin<qint64>(qMax(SelectedRowIndex(), 0) / perRow, rows - 1);
  auto reference = std::make_shared<StripReference>();
  reference->PatchesPerRow = perRow;
  reference->RowCount = rows;
  reference->SelectedRowIndex = selectedRow;
  reference->SelectedRowStartingIndex = selectedRow * perRow;
  reference->SelectedRowPatchCount = selectedRow < rows - 1 ? perRow : count - (rows - 1) * perRow;
  // Moving the selection within one strip row yields equal values, so no signal is sent and the
  // old object stays current.
  if (reference->Equals(CurrentStripReference)) return;
  CurrentStripReference = reference;
  emit StripReferenceUpdated(reference);
}

bool ColorBar::firstOfStrip(int row) const {
  // Row 0 begins a strip even without a strip reference. With 3 patches per row, rows 0, 3, 6 and
  // 9 are the first ones.
  if (row == 0) return true;
  const auto& strip = CurrentStripReference;
  return strip && strip->RowCount > 1 && strip->PatchesPerRow > 0 && row % strip->PatchesPerRow == 0;
}

bool ColorBar::lastOfStrip(int row) const {
  // The last row of the list closes its strip even when that strip is short: with 10 patches at 3
  // per row these are rows 2, 5, 8 and 9.
  if (row == RowCount() - 1) return true;
  const auto& strip = CurrentStripReference;
  return strip && strip->RowCount > 1 && strip->PatchesPerRow > 0 && (row + 1) % strip->PatchesPerRow == 0;
}
