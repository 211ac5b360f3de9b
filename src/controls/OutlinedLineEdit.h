#pragma once

#include <QLineEdit>

// A framed single-line field whose edge shows against the page in both appearances: the
// platform draws the frame of a plain one a shade off the page, too faint in the dark to tell a
// field is there.
class OutlinedLineEdit : public QLineEdit {
public:
  using QLineEdit::QLineEdit;

protected:
  void paintEvent(QPaintEvent* event) override;
};
