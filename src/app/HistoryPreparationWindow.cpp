#include "app/HistoryPreparationWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/OEMControl.h"
#include "texts/Translations.h"

HistoryPreparationWindow::HistoryPreparationWindow(Purpose purpose, QWidget* parent)
    : QDialog(parent), mPurpose(purpose) {
  const bool repairing = purpose == Purpose::Repairing;
  setObjectName(repairing ? QStringLiteral("historyRepair") : QStringLiteral("historyPreparation"));
  setWindowTitle(OEMControl::GetAppTitle());
  setWindowFlag(Qt::WindowCloseButtonHint, repairing);
  setModal(!repairing);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(repairing ? Translations::kRepairingTheHistory() : Translations::kPreparingTheHistory());
  text->setWordWrap(true);
  layout->addWidget(text);
  mBar = new QProgressBar;
  mBar->setRange(0, 0);  // moving until the step tells how far it is
  layout->addWidget(mBar);
  resize(420, sizeHint().height());
}

void HistoryPreparationWindow::tell(qint64 done, qint64 total) {
  if (total <= 0) {
    mBar->setRange(0, 0);
    return;
  }
  // In thousandths, so that any count fits the bar's range.
  constexpr int kSteps = 1000;
  mBar->setRange(0, kSteps);
  mBar->setValue(int(std::clamp<qint64>(done, 0, total) * kSteps / total));
}

void HistoryPreparationWindow::reject() {
  if (mPurpose == Purpose::Repairing) QDialog::reject();
}
