// Changing the libraries: adding a colour typed as Lab values, measuring one in, removing the
// selected colours, and creating and removing whole libraries. The store asks the portal first
// for a workspace library; the page stays disabled while it waits.
#include <QDebug>
#include <QScopedValueRollback>
#include <QTimer>
#include <optional>
#include <utility>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectralSet.h"
#include "colour_views/LibraryColors.h"
#include "colour_views/MeasurementButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "dialogs/T7NLabDialogue.h"
#include "instruments/MYIRO.h"
#include "instruments/VEXODriver.h"
#include "instruments/VexoGA4Analytics.h"
#include "instrument_windows/CalibrationWindow.h"
#include "instrument_windows/CalibrationWindowMYIRO.h"
#include "libraries/LibraryManager.h"
#include "controls/PortalWait.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/GA4.h"
#include "portal_state/QVDPortal.h"
#include "portal_state/UnconfirmedChange.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace {

// The store's reason, or the page's own words when it gave none.
QString reasonOr(const QString& reason, const QString& fallback) {
  return reason.trimmed().isEmpty() ? fallback : reason;
}

// A change the portal refused is told under the page's title for it; one whose answer never came
// may have been made, and is told as not confirmed.
void tellNotChanged(const QString& refusedTitle, const QString& reason) {
  T7NApp::T7NMessageBox(UnconfirmedChange::title(refusedTitle, reason), reason);
}

// How often a reading the page could not take asks whether the page is free to say so.
constexpr int kUntakenReadingCheckMs = 100;

// A failing name lookup refuses every candidate; past this many the creation gives up.
constexpr int kLibraryNameCandidates = 10000;

}  // namespace

// --- Measuring -------------------------------------------------------------------------------------

bool LibraryManager::RequestedMeasurement() { return MeasurementButton::wasPressed == mmeasureBtn; }

void LibraryManager::SetScan(const QList<cmSpectralSet>&) {}

void LibraryManager::remoteMeasurementCalled() { mmeasureBtn->Tap(); }

// A due calibration comes first, before the library is even asked for.
void LibraryManager::measureBtn_Pressed() {
  if (VEXO::isConnected()) {
    if (VEXO::DeviceCalibrationDue()) {
      CalibrationWindow::setTheText({});
      CalibrationWindow::Start();
      return;
    }
  } else if (const auto myiro = MYIRO::CurrentMYIRO(); myiro && !myiro->Calibrated) {
    CalibrationWindowMYIRO::calibrate();
    return;
  }
  MeasureNow();
}

void LibraryManager::MeasureNow() {
  if (!CurrentLibrary()) {
    T7NApp::T7NMessageBox(Translations::kLibraryNotSelected(), Translations::kSelectLibraryBeforeMeasuring());
    return;
  }
  if (VEXO::DeviceCalibrationDue()) {
    CalibrationWindow::setTheText({});
    CalibrationWindow::Begin();
    return;
  }
  VEXO::Measure();
}

void LibraryManager::SetMeasurement(const cmSpectralSet& measurement) {
  // A reading the instrument sends while the portal still answers for an earlier change, or while
  // the user is asked about a deletion, would change the library in the middle of that change:
  // it is not taken, and the user is told so once the page is free again.
  if (mBusy) {
    if (!std::exchange(mReadingUntaken, true)) QTimer::singleShot(0, this, &LibraryManager::tellUntakenReading);
    return;
  }
  const auto library = CurrentLibrary();
  if (!library) {
    T7NApp::T7NMessageBox(Translations::kNoSelection(), Translations::kSelectLibrary());
    return;
  }
  const auto tolerance = T7NCM::defaultTolerance();
  const QString condition = T7NCM::MeasurementModeToString(tolerance->defaultMCondition);
  const auto measured = measurement.getSpectralValueFor(condition);
  if (!measured) {
    T7NApp::T7NMessageBox(Translations::kWrongMode(),
                          Translations::fill(Translations::kMeasurementModeNotAvailable(), condition));
    return;
  }
  // The set stays as the instrument delivered it; the library gets a copy of its own.
  const auto colour = CMColor::Duplicate(measured);
  colour->name = Translations::kUntitledColor();
  bool added = false;
  {
    const PortalWait waiting(this, &mBusy);
    added = library->addColor(colour);
  }
  if (!added) {
    tellNotChanged(Translations::kError(), reasonOr(library->LastMutationError, Translations::kProblemAddingColor()));
    return;
  }
  showLibraryColors(library->lastAddedColorName);
  GA4::Parameters parameters;
  VexoGA4Analytics::MeasurementToProperties(measured, tolerance, QStringLiteral("library manager"), {}, parameters);
  GA4::AddEvent(QStringLiteral("measurement"), parameters);
}

// Once for all the readings that arrived while the page was busy: a box over the page in the
// middle of the portal's wait or the question would stand between the user and the answer.
void LibraryManager::tellUntakenReading() {
  if (!mReadingUntaken) return;
  if (mBusy) {
    QTimer::singleShot(kUntakenReadingCheckMs, this, &LibraryManager::tellUntakenReading);
    return;
  }
  mReadingUntaken = false;
  T7NApp::T7NMessageBox(QStringLiteral("Measurement not added"),
                        QStringLiteral("A measurement arrived while the library was waiting for the portal or for "
                                       "your answer, and it was not added. Measure the color again to add it."));
}

// --- Adding and removing colours -------------------------------------------------------------------

void LibraryManager::addColorButton_Pressed() {
  const auto library = CurrentLibrary();
  if (!library) return;
  // Told before the entry opens: a refusal after it would throw away the name and values typed.
  if (const QString refusal = library->ChangeRefusal(); !refusal.isEmpty()) {
    T7NApp::T7NMessageBox(Translations::kCannotAdd(), refusal);
    return;
  }
  const std::shared_ptr<CMLab> lab = T7NLabDialogue::CreateLabValue(library);
  if (!lab) return;
  bool added = false;
  {
    const PortalWait waiting(this, &mBusy);
    added = library->addColor(lab);
  }
  if (!added) {
    tellNotChanged(Translations::kCannotAdd(),
                   reasonOr(library->LastMutationError, Translations::kProblemAddingToLibrary()));
    return;
  }
  // The store may have numbered the name; the colour carries the one it was stored under.
  showLibraryColors(lab->name);
  GA4::AddEvent(QStringLiteral("add_manual_lab"), {{QStringLiteral("library_size"), qint64(library->Colors.size())}});
}

// The colours and the library are those the user confirmed: a synchronisation or a list refill
// that arrives while a deletion waits for the portal refills the list with another selection,
// and may hand the list another object of the library, and neither changes what is deleted.
void LibraryManager::deleteColorButton_Pressed() {
  const auto library = CurrentLibrary();
  const QList<std::shared_ptr<CMColor>> selected = mColorList->getSelectedColors();
  if (!currentColor || !library || mColorList->SelectedRowIndex() < 0) return;
  const QString question =
      selected.size() == 1 ? Translations::kConfirmDeleteColor() : Translations::kConfirmDeleteColors();
  if (!confirmed(question)) return;
  const std::optional<QString> failure = deleteColours(*library, selected);
  if (failure) tellNotChanged(Translations::kCannotRemove(), reasonOr(*failure, Translations::kProblemDeletingColor()));
  catchUpWith(library);
  currentColor = nullptr;
  mColorList->Delete(-1);
  showLibraryColors(QString());
  if (const auto still = CurrentLibrary())
    GA4::AddEvent(QStringLiteral("remove_colors"),
                  {{QStringLiteral("library_size"), QString::number(still->Colors.size())}});
}

// From the bottom up, every colour whatever an earlier one did, so that the reason kept is that
// of the failing colour nearest the top.
std::optional<QString> LibraryManager::deleteColours(SpotColorLibrary& library,
                                                     const QList<std::shared_ptr<CMColor>>& colours) {
  const PortalWait waiting(this, &mBusy);
  std::optional<QString> failure;
  for (auto colour = colours.crbegin(); colour != colours.crend(); ++colour)
    if (*colour && !library.DeleteColor(*colour)) failure = library.LastMutationError;
  return failure;
}

// A reading that arrives while the user is asked would change the library being decided on.
bool LibraryManager::confirmed(const QString& question) {
  const QScopedValueRollback<bool> asking(mBusy, true);
  return T7NExtensions::Confirm(question, false);
}

void LibraryManager::catchUpWith(const std::shared_ptr<SpotColorLibrary>& changed) {
  if (const auto listed = CurrentLibrary(); listed && listed != changed) listed->ReloadColors();
}

// --- Libraries ---------------------------------------------------------------------------------------

void LibraryManager::NewLibraryButton_Pressed() {
  AddNewLibrary();
  GA4::AddEvent(QStringLiteral("new_library"));
}

void LibraryManager::AddNewLibrary() {
  try {
    const QString base = Translations::kUntitledLibrary();
    QString candidate = base;
    for (int number = 2; !SpotColorLibrary::CanAddLibraryWithName(candidate); ++number) {
      if (number > kLibraryNameCandidates) {
        T7NApp::T7NMessageBox(Translations::kCannotCreate(), Translations::kProblemCreatingLibrary());
        return;
      }
      candidate = base + QLatin1Char(' ') + QString::number(number);
    }
    QString error;
    std::shared_ptr<SpotColorLibrary> created;
    {
      const PortalWait waiting(this, &mBusy);
      created = SpotColorLibrary::CreateWorkspaceLibrary(mPortal, candidate, error);
    }
    if (!created) {
      tellNotChanged(Translations::kCannotCreate(), reasonOr(error, Translations::kProblemCreatingLibrary()));
      return;
    }
    SpotLibraryListBox::LibraryAdded();
    mPortal.BeginBackgroundRefresh();
  } catch (const std::exception& error) {
    // Other failures of the creation are dropped: the page stays as it was.
    qWarning().noquote() << "A new library could not be created:" << error.what();
  }
}

void LibraryManager::DeleteLibraryButton_Pressed() {
  const auto library = CurrentLibrary();
  if (!library) return;
  if (!confirmed(Translations::fill(Translations::kConfirmDeleteLibrary(), library->DisplayName()))) return;
  bool deleted = false;
  {
    const PortalWait waiting(this, &mBusy);
    deleted = library->DeleteConfirmed();
  }
  if (!deleted) {
    tellNotChanged(Translations::kCannotRemove(),
                   reasonOr(library->LastMutationError, QStringLiteral("The library could not be removed.")));
    return;
  }
  mlibraryList->CurrentLibrary = nullptr;
  currentColor = nullptr;
  mColorList->Delete(-1);
  SpotLibraryListBox::LibraryCatalogChanged();
  GA4::AddEvent(QStringLiteral("remove_library"));
}
