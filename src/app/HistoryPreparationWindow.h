#pragma once

#include <QDialog>

class QProgressBar;

// The window that stands while the history is made searchable at start-up, or while another copy
// of the program does that and this one waits: in a history of many thousand jobs the step reads
// every job once, which takes minutes. The start-up goes on when it is done, so it cannot be
// closed.
class HistoryPreparationWindow : public QDialog {
public:
  HistoryPreparationWindow();

  void tell(int done, int total);
  void reject() override {}

private:
  QProgressBar* mBar;
};
