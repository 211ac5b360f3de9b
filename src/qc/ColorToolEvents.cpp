// The panel's control events: advance modes, rows and the colour-bar list, page switching and
// view buttons, dashboard hooks and view navigation, the Save button, status indicator and
// add-to-bar button.
#include <QCheckBox>
#include <QPainter>

#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "controls/AppCore.h"
#include "controls/Canvas.h"
#include "colour_views/ColorBar.h"
#include "controls/FileTypes.h"
#include "controls/MainGUIHook.h"
#include "colour_views/MeasurementButton.h"
#include "controls/PagePanel.h"
#include "controls/RoundRectangle.h"
#include "controls/SegmentedControl.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "dialogs/AveragingWindow.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "instruments/VEXODriver.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/GA4.h"
#include "platform/NumberFormat.h"
#include "qc/ColorTool.h"
#include "job_results/ResultTitleBar.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

const QString kAdvanceModeKey = QStringLiteral("measureadvancemode");
constexpr qint64 kMostRows = 5;
constexpr int kDashboardPage = 0;
constexpr int kBuilderPage = 1;
constexpr int kOverviewPage = 7;
constexpr int kMeasuringPage = 0;
constexpr int kTrendPage = 1;

// A preference with its default when it or the preferences are missing.
QVariant preference(const QString& key, const QVariant& fallback) {
  const T7NDictionary* preferences = T7NApp::Preferences();
  return preferences ? preferences->value(key, fallback) : fallback;
}
void storePreference(const QString& key, const QVariant& value) {
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences) return;
  preferences->insert(key, value);
  preferences->save();
}

void reportScreen(ColorTool* panel, const QString& screen) {
  GA4::ScreenChanged(QStringLiteral("colortool"), screen, panel, {});
}

// The screen name of a page of the view area; empty for the pages without a view.
QString viewScreenName(int page) {
  static const QStringList names = {QStringLiteral("dashboard"),      QStringLiteral("color_bar_builder"),
                                    QStringLiteral("spectral_curve"), QStringLiteral("lch"),
                                    QStringLiteral("density_de_tint"), QStringLiteral("table"),
                                    QString(),                        QStringLiteral("overview")};
  return page >= 0 && page < names.size() ? names.at(page) : QString();
}

// The nearest number of rows past `current` in the direction of `step` that the patches fill
// (ColorBar::StripRowCount), at most kMostRows upwards; 0 when there is none.
qint64 nextRowCount(qint64 patches, qint64 current, int step) {
  for (qint64 rows = current + step; rows >= 1 && (step < 0 || rows <= kMostRows); rows += step)
    if (ColorBar::StripRowCount(patches, rows) == rows) return rows;
  return 0;
}

}  // namespace

// --- Advance modes, rows, colour-bar list events -------------------------------------------------

void ColorTool::AdvanceModeControl_Opening() {
  const qint64 stored = preference(kAdvanceModeKey, -1).toLongLong();
  mAdvanceModeControl->setToolTipOf(0, Translations::kSelectPatchToMeasure());
  mAdvanceModeControl->setToolTipOf(1, Translations::kAutoSelectTip());
  mAdvanceModeControl->setToolTipOf(2, Translations::kAutoAdvanceTip());
  if (stored >= 0 && stored <= 2) {
    setAutoSelect(static_cast<AdvanceMode>(stored));
    mAdvanceModeControl->setSelectedIndex(static_cast<int>(stored));
    return;
  }
  // Scanning is never restored: the strip reader may be gone.
  if (stored != -1) {
    setAutoSelect(AdvanceMode::Manual);
    return;
  }
  // Never chosen: the earlier yes-or-no setting decides, until a segment is pressed.
  const bool closePatch = preference(QStringLiteral("closepatch"), true).toBool();
  setAutoSelect(closePatch ? AdvanceMode::AutoSelect : AdvanceMode::Manual);
  mAdvanceModeControl->setSelectedIndex(closePatch ? 1 : 0);
  if (T7NDictionary* preferences = T7NApp::Preferences()) preferences->save();
}

void ColorTool::AdvanceModeControl_Pressed(int index) {
  static const QStringList names = {QStringLiteral("manual"), QStringLiteral("auto select"),
                                    QStringLiteral("auto advance"), QStringLiteral("scanning")};
  if (index < 0 || index >= names.size()) return;
  setAutoSelect(static_cast<AdvanceMode>(index));
  storePreference(kAdvanceModeKey, qint64(index));
  ProcessStripReference(mTheColorBar->GetStripReference());
  GA4::AddEvent(QStringLiteral("patch_selection_change"),
                {{QStringLiteral("setting_id"), QStringLiteral("patch_selection_mode")},
                 {QStringLiteral("setting_value"), QString(names.at(index)).replace(QLatin1Char(' '), '_')}});
}

void ColorTool::TheRowCount_Opening() { showRowCount(1); }

void ColorTool::UpDownArrows1_DownPressed() { changeRows(-1); }
void ColorTool::UpDownArrows1_UpPressed() { changeRows(+1); }

// The arrows step to the next number of rows that the bar's patches fill, so that the label,
// the rows drawn and the strip a reader reads always agree: 4 patches go from 2 rows to 4, not to
// 3, which would lie in 2 rows of 2. Down works from any number above 1 (a bar may come with more
// than 5 rows); up stops at 5.
void ColorTool::changeRows(int step) {
  const PatchSetPtr set = mTheColorBar->GetPatchSet();
  if (set->Rows == 0) set->Rows = 1;
  const qint64 patches = set->count();
  const qint64 current = ColorBar::StripRowCount(patches, set->Rows);
  const qint64 rows = nextRowCount(patches, current, step);
  if (rows == 0) {
    showRowCount(current);
    mTheColorBar->viewport()->update();
    return;
  }
  set->Rows = rows;
  showRowCount(rows);
  mTheColorBar->StripDefinitionChanged();
  mTheColorBar->viewport()->update();
  GA4::AddEvent(QStringLiteral("colorbar_rows_changed"),
                {{QStringLiteral("value"), NumberFormat::formatInvariant(rows, QStringLiteral("0"))}});
}

void ColorTool::CheckBox1_ValueChanged() {
  const bool compact = mCheckBox1->isChecked();
  mTheColorBar->setTinyRows(compact);
  GA4::AddEvent(QStringLiteral("colorbar_patch_size_change"),
                {{QStringLiteral("value"), compact ? QStringLiteral("true") : QStringLiteral("false")}});
}

// A bar taken in (loaded, imported, resumed, emptied) is shown through here, and a change of its
// patches reaches the strip reference: the label follows both.
void ColorTool::TheColorBar_ShowPatch(const Patch& patch) {
  showBarRowCount();
  doShowPatch(patch);
}

// Which dropped files the list takes is decided where the drop is handled.
// Text files go to the CGATS import; CxF3 files are taken as well.
void ColorTool::TheColorBar_Opening() {
  mTheColorBar->AcceptFileDrop(FileTypes::Text());
  mTheColorBar->AcceptFileDrop(FileTypes::CxF3());
}

qint64 ColorTool::TheColorBar_GetMode() { return 7; }

// Averaging needs the maker's instrument, connected and calibrated; otherwise nothing happens.
void ColorTool::TheColorBar_PatchDoubleClicked(const Patch& patch) {
  if (!patch || !VEXO::isConnected() || VEXO::isConnecting() || VEXO::DeviceCalibrationDue()) return;
  if (const auto averaged = AveragingWindow::ApplyAveragedMeasurement(patch))
    mTheColorBar->ApplyMeasurement(averaged);
}

void ColorTool::TheColorBar_StripReferenceUpdated(const std::shared_ptr<StripReference>& reference) {
  showBarRowCount();
  ProcessStripReference(reference);
}

// --- Page switching and view buttons -------------------------------------------------------------

void ColorTool::PagePanel2_PanelChanged() {
  const int page = mPagePanel2->currentIndex();
  if (page == kMeasuringPage) reportScreen(this, QStringLiteral("dashboard"));
  else if (page == kTrendPage) reportScreen(this, QStringLiteral("trend"));
}

void ColorTool::PagePanel1_PanelChanged() {
  const int page = mPagePanel1->currentIndex();
  updateTheTitle();
  mExitbutton->setVisible(page != kDashboardPage);
  mAddToColorBarButton->setEnabled(page != kBuilderPage);
  if (const QString screen = viewScreenName(page); !screen.isEmpty()) reportScreen(this, screen);
}

bool ColorTool::curveWidget_Small() { return false; }
void ColorTool::MeasurementButton1_Pressed() { MeasureNow(); }
void ColorTool::GraphButton_Pressed() { tryShowGraph(); }

// --- Dashboard hooks and view navigation ---------------------------------------------------------

void ColorTool::ColorMeasurementDashboard1_showSpectralCurve() { mPagePanel1->setCurrentIndex(2); }
void ColorTool::ColorMeasurementDashboard1_showLCHGraph() { mPagePanel1->setCurrentIndex(3); }
void ColorTool::ColorMeasurementDashboard1_ShowDensityDeltaE() { mPagePanel1->setCurrentIndex(4); }
void ColorTool::ColorMeasurementDashboard1_ShowNumbers() { mPagePanel1->setCurrentIndex(5); }

// The bar keeps a copy: later changes of the settings' tolerances do not reach it.
void ColorTool::ColorMeasurementDashboard1_UpdateToleranceRequested() {
  const auto settings = T7NCM::defaultTolerance();
  if (!settings) return;  // no tolerances have been set up yet: the bar keeps its own
  mTheColorBar->GetPatchSet()->setTolerances(settings->Copy());
  mTheColorBar->updateall();
}

// Judging again under other conditions needs what those conditions are computed from: the
// spectra of the references, and for a spot colour the very measurement condition.
bool ColorTool::ColorMeasurementDashboard1_getCanUpdate() {
  const PatchSetPtr set = mTheColorBar->GetPatchSet();
  if (!set || set->count() == 0) return false;
  const auto own = set->getTolerances();
  const auto system = T7NCM::defaultTolerance();
  if (!own || !system) return false;
  const bool viewingDiffers = own->defaultIll != system->defaultIll || own->DefaultObs != system->DefaultObs;
  const bool conditionDiffers = own->defaultMCondition != system->defaultMCondition;
  if (!viewingDiffers && !conditionDiffers) return true;
  for (const Patch& patch : set->getAllPatches()) {
    if (conditionDiffers && patch->PatchType == ColorBarPatchDefinition::PatchTypes::Spot) return false;
    if (viewingDiffers && !patch->ReferenceValue()) return false;
  }
  return true;
}

void ColorTool::CurrentSwatch_Opening(RoundRectangle* swatch) { ResultTitleBar::openSwatch(*swatch); }

void ColorTool::exitbutton_Paint(QPainter& painter) { ResultTitleBar::drawCross(painter, mExitbutton->size(), *mTheTitle); }
void ColorTool::exitbutton2_Paint(QPainter& painter) { ResultTitleBar::drawCross(painter, mExitbutton2->size(), *mTheTitle1); }

void ColorTool::exitbutton_MouseUp(Canvas* button) {
  mPagePanel1->setCurrentIndex(kDashboardPage);
  button->hide();
}

void ColorTool::exitbutton2_MouseUp() { mPagePanel2->setCurrentIndex(kMeasuringPage); }

void ColorTool::trending1_SelectedPatch(const PatchSetPtr& job, const QString& patchName) {
  if (!job) return;
  if (!T7NExtensions::Confirm(
          QStringLiteral("Do you want to view the measurements from this sheet into the history tool?"), true))
    return;
  MainGUI::LoadJobsToHistory({job}, patchName);
}

void ColorTool::trending1_TestTypeUpdated(const Jobs&) {}

// The jobs stay in the history; only the trend's list is emptied.
void ColorTool::ClearTrendButton_Pressed() {
  if (!T7NExtensions::Confirm(Translations::kConfirmClearTrendHistory(), true)) return;
  recent.clear();
  mPagePanel2->setCurrentIndex(kMeasuringPage);
  mGraphButton->setEnabled(false);
}

void ColorTool::LoadInHisoryButton_Pressed() { MainGUI::LoadJobsToHistory(recent, QString()); }
void ColorTool::ReturnToMeasure_Pressed() { mPagePanel2->setCurrentIndex(kMeasuringPage); }

// --- Save button, status indicator, add-to-bar button --------------------------------------------

std::shared_ptr<const T7NGUI::ColorGroup> ColorTool::saveButtonGrey() {
  static const auto grey = std::make_shared<const T7NGUI::ColorGroup>(QColor(128, 128, 128));
  return grey;
}

// The button's own opening sets its face to black; the layout's grey stays until the status
// indicator recolours it.
void ColorTool::PrimarySaveButton_Opening() { mPrimarySaveButton->reversedColor = saveButtonGrey(); }

void ColorTool::PrimarySaveButton_Pressed() {
  if (!doSave()) return;
  if (preference(QStringLiteral("EnableAutoPrint"), false).toBool()) {
    // The job just stored, not stored again; the dialogs only until a page setup is kept.
    AppCore* app = AppCore::current();
    printSavedJob(!app || !app->SavedPrinterSetup().has_value());
  }
  ClearPatchesForNewJob();
  if (preference(QStringLiteral("MeasurementClearedMessage"), false).toBool()) return;
  SavedMessage();
  storePreference(QStringLiteral("MeasurementClearedMessage"), true);
}

// The Save button wears the indicator's colours and is offered only for a complete job; done
// where the indicator is marked for redrawing, so that painting stays free of side effects.
void ColorTool::markStatusForRedraw() {
  const ResultTitleBar::StatusLook look = ResultTitleBar::statusLook(statusColor);
  // Groups, not their colours of this moment, so that the button follows a change of appearance:
  // the grey look's text is the reversed button's own caption colour.
  mPrimarySaveButton->reversedColor = look.fill;
  mPrimarySaveButton->overrideColor = look.text != T7NGUI::SmartWhite();
  mPrimarySaveButton->overrideTextColor = T7NGUI::themeColor(look.text);
  mPrimarySaveButton->setEnabled(canOfferSave());
  mPrimarySaveButton->update();
  mStatusButton->update();
  noteBarChanged();
}

void ColorTool::statusButton_Paint(QPainter& painter) {
  ResultTitleBar::paintStatus(painter, mStatusButton->size(), statusColor);
}

void ColorTool::statusButton_MouseUp() { mPagePanel1->setCurrentIndex(kOverviewPage); }

void ColorTool::addToColorBarButton_Pressed() {
  if (const PatchSetPtr set = mTheColorBar->GetPatchSet(); set && set->SCCAApplied) {
    T7NApp::T7NMessageBox(Translations::kColorBarLocked(), Translations::kCannotAddAdditionalPatchesSCCA());
    return;
  }
  mPagePanel1->setCurrentIndex(kBuilderPage);
}
