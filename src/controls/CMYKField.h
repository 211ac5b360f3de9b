#pragma once

#include "controls/ValidatedField.h"

// One ink percentage of a CMYK build, a whole number from 0 to 100. Any text may be typed; it
// is validated when the user presses Return or leaves the field: read in the user's locale,
// empty or unreadable text giving 0, rounded and clamped to 0...100.
class CMYKField : public ValidatedField {
  Q_OBJECT
public:
  explicit CMYKField(QWidget* parent = nullptr) : ValidatedField(parent) {}

  int value() const { return mvalue; }
  // An unchanged value does nothing; otherwise it is stored unclamped, written as plain
  // digits and ValueChanged is raised.
  void setValue(int value);

protected:
  void doValidate() override;

private:
  int mvalue = 0;
};
