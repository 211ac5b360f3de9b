#pragma once

#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

#include "controls/ConfirmationKey.h"

// A key given to a focused entry field, list or table belongs to that control, whether it did
// something with it or not. Qt hands what a control leaves (Shift or Ctrl alone, an arrow at the
// end of the text or the list, Backspace in an empty field, Escape, F1) on to the widgets around
// it, and a panel that acts on any key, as the QC panel measures, would take it as its own. So
// these controls keep every key once their own handling is done. In a dialog, Escape goes on to
// close it, and Return to press its default button.
inline void keepKey(const QWidget* control, QKeyEvent* event) {
  const bool forTheDialog = (event->key() == Qt::Key_Escape || isConfirmationKey(event)) &&
                            qobject_cast<const QDialog*>(control->window());
  event->setAccepted(!forTheDialog);
}

// A Qt field, list or table that keeps its keys, for the controls a window makes in place.
template <class Control>
class KeyKeeping : public Control {
public:
  using Control::Control;

protected:
  void keyPressEvent(QKeyEvent* event) override {
    Control::keyPressEvent(event);
    keepKey(this, event);
  }
};
