#include "portal_windows/QVDPortalSyncNotice.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <limits>
#include <utility>

#include "colour/T7NGUI.h"
#include "controls/LockingLayout.h"
#include "controls/MainGUIHook.h"
#include "controls/ProgressWheel.h"
#include "controls/T7NExtensionsWindows.h"
#include "platform/Fonts.h"
#include "platform/NumberFormat.h"
#include "portal/QVDPortalConnection.h"
#include "portal/QVDPortalSync.h"

namespace {

using L = LockingLayout;

constexpr int kPreparingValue = 5;
constexpr int kSynchronizingValue = 8;
constexpr int kHighestEstimate = 92;
constexpr double kEstimatedSpan = 84;  // from kSynchronizingValue up to kHighestEstimate
constexpr qint64 kMegabyte = 1048576;

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

QLabel* label(QWidget* parent, const QRect& where, const QString& face, double size, bool multiLine) {
  auto* created = new QLabel(parent);
  created->setTextFormat(Qt::PlainText);
  created->setGeometry(where);
  created->setFont(Fonts::font(face, size));
  created->setWordWrap(multiLine);
  created->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setColour(created, QPalette::WindowText, Qt::black);
  L::lock(created, L::LockLeft | L::LockTop | L::LockRight);
  return created;
}

QPointer<QVDPortalSyncNotice>& shownNotice() {
  static QPointer<QVDPortalSyncNotice> notice;
  return notice;
}

// Runs the call on the window on show; nothing without one.
template <class Call>
void onShown(Call call) {
  if (QVDPortalSyncNotice* notice = shownNotice().data()) call(*notice);
}

}  // namespace

QVDPortalSyncNotice::QVDPortalSyncNotice(QVDPortal::PortalClient& client, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      mClient(client) {
  T7NGUI::ensureColorsLoaded();
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Preparing your workspace"));
  setFixedSize(520, 232);
  setAutoFillBackground(true);
  setColour(this, QPalette::Window, Qt::white);
  CreateControls();
}

void QVDPortalSyncNotice::CreateControls() {
  Working = new ProgressWheel(this);
  Working->setGeometry(22, 25, 28, 28);
  Working->setFocusPolicy(Qt::NoFocus);
  L::lock(Working, L::LockLeft | L::LockTop);
  Heading = label(this, {66, 23, 432, 26}, QStringLiteral("System Bold"), 16, false);
  Explanation = label(this, {66, 58, 432, 61}, QStringLiteral("System"), 13, true);
  Progress = new QProgressBar(this);
  Progress->setGeometry(66, 126, 432, 18);
  Progress->setRange(0, 100);
  Progress->setValue(kPreparingValue);
  Progress->setTextVisible(false);
  Progress->setToolTip(QStringLiteral("Estimated synchronization progress"));
  L::lock(Progress, L::LockLeft | L::LockTop | L::LockRight);
  ProgressStatus = label(this, {66, 153, 432, 20}, QStringLiteral("System"), 11, false);
  ProgressStatus->setText(QStringLiteral("Preparing workspace access..."));
  ContinueInBackground = new QPushButton(QStringLiteral("Continue in background"), this);
  ContinueInBackground->setGeometry(318, 187, 180, 28);
  ContinueInBackground->setToolTip(QStringLiteral("Hide this window while synchronization continues"));
  ContinueInBackground->setAutoDefault(false);
  ContinueInBackground->setDefault(false);
  L::lock(ContinueInBackground, L::LockRight | L::LockBottom);
  connect(ContinueInBackground, &QPushButton::clicked, this, &QVDPortalSyncNotice::ContinueInBackground_Pressed);
}

// The notice floats in front of the program's windows, but not of a modal window opened after it:
// that window blocks the notice, so in front of it the notice would hide the one window that can
// be answered. It steps aside while it is blocked and comes back where it was.
//
// Shown while a modal window is already up, it is blocked in the middle of its own show: hidden
// there, its window is left half made and is never painted again, not even when it comes back
// after the modal one. It steps aside once its show is over.
bool QVDPortalSyncNotice::event(QEvent* event) {
  if (event->type() == QEvent::WindowBlocked && mShowing) {
    mBlockedAsShown = true;
  } else if (event->type() == QEvent::WindowBlocked && isVisible()) {
    mGivingWay = true;
    hide();
  } else if (event->type() == QEvent::WindowUnblocked && std::exchange(mGivingWay, false) && !mClosingForModule) {
    show();
  }
  return QDialog::event(event);
}

void QVDPortalSyncNotice::setVisible(bool visible) {
  mShowing = visible;
  QDialog::setVisible(visible);
  mShowing = false;
  if (!std::exchange(mBlockedAsShown, false) || !isVisible()) return;
  mGivingWay = true;
  hide();
}

void QVDPortalSyncNotice::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (std::exchange(mOpened, true)) return;
  Event_Opening();
}

void QVDPortalSyncNotice::Event_Opening() {
  setColour(this, QPalette::Window, T7NGUI::themeColor(T7NGUI::SmartWhite()));
  const QColor text = T7NGUI::themeColor(T7NGUI::SmartBlack());
  for (QLabel* shown : {Heading, Explanation, ProgressStatus}) setColour(shown, QPalette::WindowText, text);
  if (QWidget* mainWindow = MainGUI::current()) T7NExtensions::CenterMeOver(this, mainWindow);
}

void QVDPortalSyncNotice::BeginPreparation() {
  Heading->setText(QStringLiteral("Opening workspace"));
  Explanation->setText(QStringLiteral("Vexo Orvel is confirming access and preparing this workspace.\n"
                                      "Synchronization will continue in the background."));
  Progress->setValue(kPreparingValue);
  ProgressStatus->setText(QStringLiteral("Preparing workspace access..."));
  update();
}

QString QVDPortalSyncNotice::SizePhrase(qint64 colors, qint64 bytes, const QLocale& locale) {
  QString phrase;
  if (bytes >= kMegabyte) {
    phrase = NumberFormat::format(double(bytes) / kMegabyte, QStringLiteral("#,##0.0"), locale) +
             QStringLiteral(" MB of library data");
  } else if (bytes > 0) {
    phrase = NumberFormat::format(bytes / 1024.0, QStringLiteral("#,##0"), locale) + QStringLiteral(" KB of library data");
  }
  if (colors > 0) {
    const QString colorPhrase =
        NumberFormat::format(double(colors), QStringLiteral("#,##0"), locale) + QStringLiteral(" library colors");
    phrase = phrase.isEmpty() ? colorPhrase : phrase + QStringLiteral(" and ") + colorPhrase;
  }
  return phrase;
}

void QVDPortalSyncNotice::BeginSynchronization(qint64 units, qint64 colors, qint64 bytes) {
  Heading->setText(QStringLiteral("Synchronizing workspace"));
  mEstimatedUnits = std::max<qint64>(0, units);
  const QString size = SizePhrase(colors, bytes);
  const QString first = size.isEmpty()
                            ? QStringLiteral("Vexo Orvel is synchronizing this workspace's libraries and color bars.")
                            : QStringLiteral("Vexo Orvel needs to synchronize about ") + size +
                                  QStringLiteral(" for this workspace.");
  Explanation->setText(first + QStringLiteral("\nYou can continue working while synchronization finishes."));
  Progress->setValue(std::max(Progress->value(), kSynchronizingValue));
  ProgressStatus->setText(QStringLiteral("Preparing synchronization..."));
}

void QVDPortalSyncNotice::UpdateEstimatedProgress(qint64 completed, qint64 estimated) {
  completed = std::max<qint64>(0, completed);
  mEstimatedUnits = std::max(mEstimatedUnits, estimated);
  double value;
  if (mEstimatedUnits > 0) {
    // A run that outgrew its estimate is shown one unit short of done.
    if (mEstimatedUnits < completed)
      mEstimatedUnits = completed < std::numeric_limits<qint64>::max() ? completed + 1 : completed;
    value = kSynchronizingValue + kEstimatedSpan * double(completed) / double(mEstimatedUnits);
  } else {
    // Without an estimate the bar approaches the top of its range and never reaches it.
    value = kSynchronizingValue + kEstimatedSpan * double(completed) / (double(completed) + 8);
  }
  // Set, not raised: a larger estimate may move the bar back.
  Progress->setValue(std::min(kHighestEstimate, qRound(value)));
  ProgressStatus->setText(completed == 1 ? QStringLiteral("1 synchronization step completed")
                                         : QString::number(completed) + QStringLiteral(" synchronization steps completed"));
}

void QVDPortalSyncNotice::FinishProgress() {
  Progress->setValue(100);
  ProgressStatus->setText(QStringLiteral("Workspace synchronized"));
}

void QVDPortalSyncNotice::ContinueInBackground_Pressed() { QVDPortal::DismissContentSyncNotice(mClient); }

void QVDPortalSyncNotice::reject() {
  if (mClosingForModule) {
    QDialog::reject();
    return;
  }
  ContinueInBackground_Pressed();
}

void QVDPortalSyncNotice::closeForModule() {
  mClosingForModule = true;
  close();
}

void QVDPortalSyncNotice::Install(QVDPortal::PortalClient& client) {
  QVDPortal::SyncNotice notice;
  notice.Open = [&client] {
    if (!MainGUI::current()) return false;
    if (!shownNotice()) {
      shownNotice() = new QVDPortalSyncNotice(client);
      shownNotice()->show();
    }
    return true;
  };
  notice.IsOpen = [] { return !shownNotice().isNull(); };
  notice.BeginPreparation = [] { onShown([](QVDPortalSyncNotice& shown) { shown.BeginPreparation(); }); };
  notice.BeginSynchronization = [](qint64 units, qint64 colors, qint64 bytes) {
    onShown([&](QVDPortalSyncNotice& shown) { shown.BeginSynchronization(units, colors, bytes); });
  };
  notice.UpdateEstimatedProgress = [](qint64 completed, qint64 estimated) {
    onShown([&](QVDPortalSyncNotice& shown) { shown.UpdateEstimatedProgress(completed, estimated); });
  };
  notice.FinishProgress = [] { onShown([](QVDPortalSyncNotice& shown) { shown.FinishProgress(); }); };
  notice.Hide = &QVDPortalSyncNotice::HideShown;
  QVDPortal::setSyncNotice(client, std::move(notice));
}

void QVDPortalSyncNotice::Uninstall(QVDPortal::PortalClient& client) {
  const QPointer<QVDPortalSyncNotice> shown = shownNotice();
  HideShown();
  // Gone now, not at a later turn of the event loop, which may not come as the program ends.
  delete shown.data();
  QVDPortal::setSyncNotice(client, {});
}

void QVDPortalSyncNotice::HideShown() {
  // Forgotten first: closing may run code that asks whether a window is open.
  const QPointer<QVDPortalSyncNotice> shown = shownNotice();
  shownNotice().clear();
  if (shown) shown->closeForModule();
}

QVDPortalSyncNotice* QVDPortalSyncNotice::Current() { return shownNotice().data(); }
