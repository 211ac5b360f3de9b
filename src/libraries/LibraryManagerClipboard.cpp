// The library page's colour clipboard: "~" in the colour list copies the selected colours, the
// Edit menu's Paste adds Lab colours to the selected library.

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>

#include "colour/CMLab.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour_views/LibraryColors.h"
#include "libraries/LibraryFilesClipboard.h"
#include "libraries/LibraryManager.h"
#include "libraries/LibraryManagerFiles.h"
#include "controls/PortalWait.h"
#include "library_store/SpotColorLibrary.h"
#include "portal_state/UnconfirmedChange.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace LibraryManagerFiles {

bool CopyColours(const QString& key, bool showing, const QList<std::shared_ptr<CMColor>>& selected) {
  if (key != QLatin1String("~") || !showing || selected.isEmpty()) return false;
  const auto tolerances = T7NCM::defaultTolerance();
  const QString text = LibraryFilesClipboard::colourClipboardText(
      selected, tolerances ? tolerances->defaultIll : QString(), tolerances ? tolerances->DefaultObs : QString(), QLocale());
  QGuiApplication::clipboard()->setText(text);
  return true;
}

bool PasteColours(bool showing, const std::shared_ptr<SpotColorLibrary>& library,
                  const std::function<void()>& showColours, QWidget* page, bool* busy) {
  if (!showing || !library) return false;
  // Nothing is pasted into a library of spectral colours.
  if (!library->Colors.isEmpty() && !std::dynamic_pointer_cast<CMLab>(library->Colors.first())) return false;
  const QString text = QGuiApplication::clipboard()->text();
  if (LibraryFilesClipboard::exceedsPasteLineLimit(text)) {
    T7NApp::T7NMessageBox(QStringLiteral("Too many colors"),
                          QStringLiteral("The clipboard holds more than %1 lines. Paste at most %1 colors at a time, "
                                         "or raise the setting \u201C%2\u201D.")
                              .arg(LibraryFilesClipboard::pasteLineLimit())
                              .arg(QLatin1String(LibraryFilesClipboard::kPasteLineLimitSetting)));
    return true;
  }
  const auto lines = LibraryFilesClipboard::readPastedLines(text, QLocale());
  if (!lines) return false;
  std::optional<QString> refusal;
  try {
    const PortalWait waiting(page, busy);
    refusal = LibraryFilesClipboard::addPastedColours(*library, *lines);
    library->ReloadColors();
  } catch (const std::exception&) {
    return false;  // the colours stored so far stay
  }
  if (showColours) showColours();
  // One message for the whole paste: a read-only or failing library refuses every line alike.
  if (refusal) {
    const QString reason = refusal->trimmed().isEmpty() ? Translations::kProblemAddingColor() : *refusal;
    T7NApp::T7NMessageBox(UnconfirmedChange::title(Translations::kCannotAdd(), reason), reason);
  }
  return true;
}

}  // namespace LibraryManagerFiles

// --- The page's handlers ---------------------------------------------------------------------

bool LibraryManager::ColorList_KeyDown(const QString& key) {
  return LibraryManagerFiles::CopyColours(key, isShowing, mColorList->getSelectedColors());
}

bool LibraryManager::_EditPaste_Action() {
  const auto library = CurrentLibrary();
  return LibraryManagerFiles::PasteColours(
      isShowing, library,
      [this, library] {
        catchUpWith(library);
        doShowColors();
      },
      this, &mBusy);
}

bool LibraryManager::eventFilter(QObject* watched, QEvent* event) {
  // The colour list goes on with a key only when the copy did not take it.
  if (watched == mColorList && event->type() == QEvent::KeyPress)
    return ColorList_KeyDown(static_cast<QKeyEvent*>(event)->text());
  return AwareContainer::eventFilter(watched, event);
}
