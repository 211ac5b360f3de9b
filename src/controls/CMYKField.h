#pragma once

#include "controls/ValidatedField.h"

// One ink percentage of a CMYK build, a whole number from 0 to 100. Any text may be typed; it
// is validated when the user presses Return or leaves the field: read in the user's locale, a
// percent sign after the number allowed ("50%"), and rounded; an empty field gives 0. Text that
// is no percentage from 0 to 100 is refused: Refused names it for the owner to tell, and the
// field shows its value again.
class CMYKField : public ValidatedField {
  Q_OBJECT
public:
  explicit CMYKField(QWidget* parent = nullptr) : ValidatedField(parent) {}

  int value() const { return mvalue; }
  // An unchanged value does nothing; otherwise it is stored unclamped, written as plain
  // digits and ValueChanged is raised.
  void setValue(int value);

  // The typed text as a whole percentage from 0 to 100, or nothing.
  static std::optional<int> readPercentage(const QString& text);

signals:
  void Refused(const QString& typed);  // before the field shows its value again

protected:
  void doValidate() override;

private:
  int mvalue = 0;
};
