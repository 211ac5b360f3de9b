#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class SimpleButton;

// Return and Enter press a window's default button while it is enabled, and Escape its cancel
// button, as the desktop has them for a window that is no dialog of its own. Only keys the
// focused control leaves reach the window: a list or a field keeps the keys it acts on.
class WindowKeys : public QObject {
public:
  // Either button may be null: that key then does nothing.
  static void install(QWidget* window, SimpleButton* defaultButton, SimpleButton* cancelButton);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  WindowKeys(QWidget* window, SimpleButton* defaultButton, SimpleButton* cancelButton);

  QPointer<SimpleButton> mDefault;
  QPointer<SimpleButton> mCancel;
};
