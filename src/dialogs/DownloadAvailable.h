#pragma once

#include <QString>

#include "dialogs/DialogFrame.h"

class QLabel;
class SimpleButton;

// The notice that a newer version can be downloaded: the version in its message, a button that
// opens the download page in the browser and leaves the notice open, and OK.
class DownloadAvailable : public DialogFrame {
  Q_OBJECT
public:
  explicit DownloadAvailable(const QString& version);

  // Shows the notice for the version ("2026.11.20 (241)") and returns when it is closed.
  static void Announce(const QString& version);

  QLabel* TheTitle = nullptr;
  QLabel* theMessage = nullptr;
  SimpleButton* ManageAccountButton = nullptr;  // Download
  SimpleButton* SimpleButton1 = nullptr;        // OK

private:
  void ManageAccountButton_Pressed();
  void SimpleButton1_Pressed();
};
