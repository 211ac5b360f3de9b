// The saved colour bar page: the stored colour bars with their filter, the preview of the chosen
// one, and importing and deleting bars. Applying one hands the host a copy, never the stored bar.
#include <QDebug>
#include <QJsonObject>
#include <QSignalBlocker>
#include <exception>

#include "controls/FileTypes.h"
#include "controls/SimpleButton.h"
#include "dialogs/FileChoosers.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "dialogs/T7NMessageBox.h"
#include "model/PatchSet.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "preferences/Preferences.h"
#include "colour_bar_store/ColorBarStore.h"
#include "texts/Translations.h"

namespace {

// The stored colour bar a row of colorBarList stands for.
constexpr int kColorBarRole = Qt::UserRole;

void messageCannotApply() {
  T7NApp::T7NMessageBox(Translations::kCannotApply(), Translations::kProblemApplyingColorBar());
}

void messageNoPatches() { T7NApp::T7NMessageBox(Translations::kNoPatches(), Translations::kColorBarHasNoPatches()); }

// The bar's template record, or none when the bar cannot be written as one.
QJsonObject templateRecord(PatchSet& bar) {
  try {
    return bar.toColorBarJSON();
  } catch (const std::exception& failure) {
    qWarning().noquote() << "A stored color bar could not be copied:" << failure.what();
    return {};
  }
}

}  // namespace

// The preview shows its patches in the large rows of the QC panel's own bar.
qint64 ColorBarBuilder::TheColorBar_GetMode() { return 7; }

// Both the list's opening and a change of the filter list the stored bars again.
void ColorBarBuilder::colorBarList_Opening() { LoadColorBars(); }
void ColorBarBuilder::ColorBarFilter_TextChanged() { LoadColorBars(); }

void ColorBarBuilder::DeleteColorBarButton_Opening() { centerCaption(DeleteColorBarButton(), Translations::kDelete()); }
void ColorBarBuilder::importColorBar_Opening() { centerCaption(importColorBar(), Translations::kImport()); }

void ColorBarBuilder::colorBarList_SelectionChanged() { UpdateSelectedColorBar(); }

// The rows refer to the stored bars themselves; the filter matches part of a name, letter case
// and surrounding blanks ignored.
QList<std::shared_ptr<PatchSet>> ColorBarBuilder::filteredColorBars() const {
  const QString filter = T7NApp::NormalizedText(ColorBarFilter()->getText());
  QList<std::shared_ptr<PatchSet>> shown;
  for (const std::shared_ptr<PatchSet>& bar : mColorBars.colorBars) {
    if (bar && (filter.isEmpty() || T7NApp::NormalizedText(bar->Name).contains(filter))) shown << bar;
  }
  return shown;
}

// The list is rebuilt quietly and shown once, on the row of the bar to keep, else its first row.
void ColorBarBuilder::fillColorBars(const std::shared_ptr<PatchSet>& keep) {
  ListBox* bars = colorBarList();
  {
    const QSignalBlocker quiet(bars);
    bars->clear();
    for (const std::shared_ptr<PatchSet>& bar : filteredColorBars()) {
      auto* row = new QListWidgetItem(bar->Name, bars);
      row->setData(kColorBarRole, QVariant::fromValue(bar));
      row->setToolTip(bar->Name);
      if (keep && bar == keep) bars->setCurrentItem(row);
    }
    if (selectedRow(bars) < 0 && bars->count() > 0) bars->setCurrentRow(0);
  }
  UpdateSelectedColorBar();
}

void ColorBarBuilder::LoadColorBars() { fillColorBars(nullptr); }

// The portal adds and removes its colour bars behind the list's back: the list follows, keeping
// the chosen bar chosen while it is still there. A bar already handed to the host stays with it.
void ColorBarBuilder::ColorBarListChanged() {
  const ListBox* bars = colorBarList();
  QList<std::shared_ptr<PatchSet>> listed;
  for (int row = 0; row < bars->count(); ++row)
    listed << bars->item(row)->data(kColorBarRole).value<std::shared_ptr<PatchSet>>();
  if (listed != filteredColorBars()) fillColorBars(selectedColorBar());
}

std::shared_ptr<PatchSet> ColorBarBuilder::selectedColorBar() const {
  const ListBox* bars = colorBarList();
  const int row = selectedRow(bars);
  if (row < 0 || row >= bars->count()) return nullptr;
  return bars->item(row)->data(kColorBarRole).value<std::shared_ptr<PatchSet>>();
}

// A bar the preview cannot show leaves it empty rather than half filled.
void ColorBarBuilder::UpdateSelectedColorBar() {
  ColorBar* preview = TheColorBar();
  try {
    DeleteColorBarButton()->setEnabled(selectedRow(colorBarList()) >= 0);
    preview->setPatchSet(nullptr);
    if (const std::shared_ptr<PatchSet> bar = selectedColorBar()) {
      preview->setPatchSet(bar);
      preview->scrollToTop();
    }
  } catch (const std::exception& failure) {
    qWarning().noquote() << "The color bar could not be shown:" << failure.what();
    preview->setPatchSet(nullptr);
  }
  checkCanAddColorBar();
}

// A stored bar without patches can be chosen and deleted, not applied.
void ColorBarBuilder::checkCanAddColorBar() {
  const bool hasPatches = TheColorBar()->RowCount() > 0;
  TheColorBar()->setEnabled(hasPatches);
  setAddEnabled(hasPatches);
}

// The template joins the store under a name no stored bar has yet.
void ColorBarBuilder::importColorBar_Pressed() {
  const QString file = FileChoosers::openFile(FileTypes::VexoOrvelColorBar());
  if (file.isEmpty()) return;
  const std::shared_ptr<PatchSet> bar = PatchSet::LoadColorBar(file);
  if (!bar) {
    T7NApp::T7NMessageBox(Translations::kCannotOpen(), Translations::kProblemOpeningColorBar());
    return;
  }
  const QString name = bar->Name.trimmed().isEmpty() ? Translations::kUntitled() : bar->Name;
  bar->Name = T7NApp::GetDistinctColorBarName(mColorBars, name);
  if (!T7NApp::addColorBar(mColorBars, bar)) {
    T7NApp::T7NMessageBox(Translations::kCannotImport(), Translations::kProblemImportingColorbar());
    return;
  }
  LoadColorBars();
}

void ColorBarBuilder::DeleteColorBarButton_Pressed() {
  const std::shared_ptr<PatchSet> bar = selectedColorBar();
  if (!bar) return;
  if (!T7NExtensions::Confirm(Translations::kRemoveColorBarConfirmation(), false)) return;
  if (!T7NApp::removeColorbar(mColorBars, bar)) {
    T7NMessageBox::ShowPlain(Translations::kProblemRemovingColorBar());
    return;
  }
  LoadColorBars();
}

// The host gets a fresh copy without samples or time stamp, so that measuring into it leaves the
// stored bar as it was; the builder is left whatever the host decides.
void ColorBarBuilder::addColorBar() {
  const std::shared_ptr<PatchSet> bar = selectedColorBar();
  if (!bar) {
    messageCannotApply();
    return;
  }
  if (bar->count() == 0) {
    messageNoPatches();
    return;
  }
  const QJsonObject record = templateRecord(*bar);
  if (record.isEmpty()) {
    messageCannotApply();
    return;
  }
  const auto copy = std::make_shared<PatchSet>(&record, false);
  if (copy->count() == 0) {
    messageNoPatches();
    return;
  }
  copy->stamp = QDateTime();
  emit AddPatchSet(copy);
  emit dismissMe();
}
