#pragma once

#include <functional>

#include "controls/ValidatedField.h"

// One CIELAB coordinate: L* from 0 to 100 or a*/b* from -128 to 128, which the owner answers
// once through Luminance when the field opens. Any text may be typed; it is validated when the
// user presses Return or leaves the field: read in the user's locale, clamped, not rounded;
// empty text gives 100 for L* and 0 otherwise, unreadable text gives 0. The other decimal
// separator of point and comma reads too.
class LabField : public ValidatedField {
  Q_OBJECT
public:
  explicit LabField(QWidget* parent = nullptr) : ValidatedField(parent) {}

  double value() const { return mvalue; }
  // The number the text as typed so far gives, not yet clamped: validating it clamps it.
  double typedValue() const;
  // An unchanged value does nothing; otherwise it is stored unclamped, written in the user's
  // locale and ValueChanged is raised.
  void setValue(double value);

  // Asked once when the field opens: true makes it an L* field. Unset means a* or b*.
  std::function<bool()> Luminance;

protected:
  void showEvent(QShowEvent* event) override;
  void doValidate() override;

private:
  bool isLuminance = false;
  bool mOpened = false;
  double mvalue = 0;
};
