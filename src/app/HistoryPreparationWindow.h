#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;

// The window that stands while the history is made searchable at start-up, or while another copy
// of the program does that and this one waits: in a history of many thousand jobs the step reads
// every job once, which takes minutes. It tells how far the step is and about how long
// it has left. The start-up goes on when it is done, so it cannot be closed.
//
// Or, for a history found damaged, the window that says it is being repaired and how far it is:
// the jobs that still read are copied into the new history behind it, which takes saves
// meanwhile, so the window keeps nothing from the user. Made without a parent, it is a window of
// its own that goes behind the main window like any other, and may be closed; the History page
// tells the repair too, and a message when it is done.
class HistoryPreparationWindow : public QDialog {
public:
  enum class Purpose { Preparing, Repairing };

  explicit HistoryPreparationWindow(Purpose purpose = Purpose::Preparing, QWidget* parent = nullptr);

  // How far the step is: `done` of `total`; total 0 while it cannot be told.
  void tell(qint64 done, qint64 total);
  void reject() override;
  // The time left as shown; empty while the window repairs.
  QString timeLeft() const;

private:
  Purpose mPurpose;
  QProgressBar* mBar;
  QLabel* mTimeLeft = nullptr;
  QElapsedTimer mSinceFirstTold;
  double mFirstShare = -1;  // of the work, done when it was first told
};
