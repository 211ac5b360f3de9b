/*
 * Holds the patch set on show with its version and schedules a repaint when a call is forced or
 * brings another version.
 */
#include "qc/G7Results.h"

#include "colour/T7NGUI.h"
#include "model/PatchSet.h"

G7Results::G7Results(QWidget* parent) : QWidget(parent) { T7NGUI::ensureColorsLoaded(); }

void G7Results::setPatchSet(const std::shared_ptr<PatchSet>& set, bool force) {
  const qint64 version = set ? set->UpdateVersion : -1;
  // A null set always passes, so it replaces the one shown.
  if (!force && mShown && set && version == mShownVersion) return;
  mShown = set;
  mShownVersion = version;
  update();
}
