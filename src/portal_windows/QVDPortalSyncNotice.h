#pragma once

#include <QDialog>
#include <QLocale>
#include <QString>

namespace QVDPortal {
class PortalClient;
}

class ProgressWheel;
class QLabel;
class QProgressBar;
class QPushButton;

// The small floating window that accompanies a workspace's first or a large content sync: what
// is being prepared, about how much library data is involved, and an estimated progress bar
// (5 while preparing, 8 to 92 while synchronizing, 100 when done). "Continue in background"
// sends it away for the rest of the sync cycle; the sync itself goes on.
//
// The portal module reaches the one window through its SyncNotice hook, which Install puts in
// place; the module alone closes it (Hide), so the window never closes itself otherwise.
class QVDPortalSyncNotice : public QDialog {
  Q_OBJECT
public:
  // The client whose sync the window follows; it outlives the window.
  explicit QVDPortalSyncNotice(QVDPortal::PortalClient& client, QWidget* parent = nullptr);

  void BeginPreparation();
  void BeginSynchronization(qint64 units, qint64 colors, qint64 bytes);
  void UpdateEstimatedProgress(qint64 completed, qint64 estimated);
  void FinishProgress();

  // "2.5 MB of library data and 1,200 library colors", in the locale's separators; empty when
  // there are neither bytes nor colours.
  static QString SizePhrase(qint64 colors, qint64 bytes, const QLocale& locale = QLocale());

  // Makes the client's sync-progress window this one, held while open; Uninstall closes an open
  // window and takes the hook away (the main window, as it goes).
  static void Install(QVDPortal::PortalClient& client);
  static void Uninstall(QVDPortal::PortalClient& client);
  // The window on show through the hook, or nullptr.
  static QVDPortalSyncNotice* Current();

  // The largest number of units this window was told to expect in the current run.
  qint64 mEstimatedUnits = 0;

  ProgressWheel* Working = nullptr;
  QLabel* Heading = nullptr;
  QLabel* Explanation = nullptr;
  QProgressBar* Progress = nullptr;
  QLabel* ProgressStatus = nullptr;
  QPushButton* ContinueInBackground = nullptr;

public slots:
  // Escape and the window manager's close mean what the button means.
  void reject() override;

  void setVisible(bool visible) override;

protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QVDPortal::PortalClient& mClient;
  void CreateControls();
  void Event_Opening();
  void ContinueInBackground_Pressed();
  // The module's Hide: the one way the window really closes.
  static void HideShown();
  void closeForModule();

  bool mOpened = false;
  bool mClosingForModule = false;
  bool mGivingWay = false;  // hidden while a modal window blocks it
  bool mShowing = false;    // within its own show, when a modal window already up blocks it
  bool mBlockedAsShown = false;
};
