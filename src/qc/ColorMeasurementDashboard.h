#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "controls/ToleranceUpdateDialogue.h"

class QLabel;

namespace T7NCM {
class ToleranceSet;
}

// The view of one measured patch. So far it holds the tolerance warning: when the colour bar's
// tolerances differ from the settings', a caution mark and a warning text show, and a click on
// the text offers to update them in a popover above the mark.
class ColorMeasurementDashboard : public QWidget, public ToleranceDashboard {
  Q_OBJECT
public:
  explicit ColorMeasurementDashboard(QWidget* parent = nullptr);

  // Shows the warning while the colour bar's tolerance set is present and differs from the
  // settings' current one.
  void updateToleranceWarning(const std::shared_ptr<const T7NCM::ToleranceSet>& colorBarTolerances);

  // Opens the tolerance popover above ToleranceCaution, unless editing is blocked or the owner
  // does not permit an update (getCanUpdate unset or false). Each call opens a new one.
  void doPopToleranceChanger();
  // Raises UpdateToleranceRequested.
  void fireUpdateTolerances() override;

  bool BlockEdit = false;  // while true, the tolerance warning opens nothing
  std::function<bool()> getCanUpdate;

  QWidget* ToleranceCaution = nullptr;  // the caution mark, anchor of the popover
  QLabel* tolWarningText = nullptr;

signals:
  // The owner replaces the colour bar's tolerances with a copy of the settings' and refreshes.
  void UpdateToleranceRequested();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool mWarningPressed = false;
};
