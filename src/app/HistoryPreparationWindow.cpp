#include "app/HistoryPreparationWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "edition/OEMControl.h"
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
  if (!repairing) {
    mTimeLeft = new QLabel(Translations::kPreparingTheHistoryEstimating());
    mTimeLeft->setObjectName(QStringLiteral("timeLeft"));
    layout->addWidget(mTimeLeft);
  }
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
  if (!mTimeLeft) return;
  const double share = double(std::clamp<qint64>(done, 0, total)) / double(total);
  if (mFirstShare < 0) {
    // The time left is what the work done since this first word took, for the work still to do.
    mFirstShare = share;
    mSinceFirstTold.start();
    return;
  }
  // Too early, a guess would swing widely.
  constexpr qint64 kLeastElapsedMs = 2000;
  constexpr double kLeastShare = 0.02;
  const double doneSince = share - mFirstShare;
  const qint64 elapsed = mSinceFirstTold.elapsed();
  if (elapsed < kLeastElapsedMs || doneSince < kLeastShare) return;
  const double secondsLeft = double(elapsed) / 1000.0 * (1.0 - share) / doneSince;
  // Rounded up, so that the window does not promise less than it takes.
  if (secondsLeft > 90) {
    mTimeLeft->setText(Translations::fill(Translations::kPreparingTheHistoryMinutesLeft(), int(std::ceil(secondsLeft / 60))));
  } else {
    mTimeLeft->setText(
        Translations::fill(Translations::kPreparingTheHistorySecondsLeft(), std::max(5, int(std::ceil(secondsLeft / 5)) * 5)));
  }
}

QString HistoryPreparationWindow::timeLeft() const { return mTimeLeft ? mTimeLeft->text() : QString(); }

void HistoryPreparationWindow::reject() {
  if (mPurpose == Purpose::Repairing) QDialog::reject();
}
