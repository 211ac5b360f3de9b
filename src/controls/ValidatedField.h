#pragma once

#include <optional>

#include "controls/OutlinedLineEdit.h"

// A single-line field whose typed text becomes a value only when the user confirms it with
// Return (or a line feed) or leaves the field; keys are never filtered while typing.
class ValidatedField : public OutlinedLineEdit {
  Q_OBJECT
public:
  using OutlinedLineEdit::OutlinedLineEdit;

  // Turns the typed text into the value now, as Return would.
  void commit() { doValidate(); }

  // The text, trimmed, as a number of the user's locale or with the other decimal separator of
  // point and comma; never grouped. Nothing when it is no number (an infinity is one).
  static std::optional<double> readNumber(const QString& text);

signals:
  void ValueChanged();  // the value was set or validated

protected:
  // Turns the text into the value, raising ValueChanged at least once.
  virtual void doValidate() = 0;

  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};
