#pragma once

#include <QWidget>

class QLabel;
class SimpleButton;

// What the tolerance popover needs of the measurement dashboard that opens it, which sits above
// this library.
class ToleranceDashboard {
public:
  virtual ~ToleranceDashboard() = default;
  // Asks the dashboard's owner to bring the colour bar's tolerances in line with the settings.
  virtual void fireUpdateTolerances() = 0;
};

// The popover that explains why a colour bar's tolerances differ from the settings and offers
// to update them. Not modal: clicking elsewhere dismisses it and requests nothing. It deletes
// itself once closed.
class ToleranceUpdateDialogue : public QWidget {
  Q_OBJECT
public:
  // `owner` keeps the popover no longer than itself; the dashboard passes itself.
  explicit ToleranceUpdateDialogue(QWidget* owner = nullptr);

  // Shows the popover above `anchor`, centred on it; it stays on the anchor's screen, and goes
  // below the anchor when there is no room above.
  void showAbove(QWidget* anchor);

  ToleranceDashboard* parentControl = nullptr;  // set before the popover is shown

  QLabel* Label1 = nullptr;
  SimpleButton* SimpleButton2 = nullptr;  // Update

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void SimpleButton2_Pressed();
  bool mOpened = false;
};
