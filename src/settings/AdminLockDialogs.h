#pragma once

#include <QString>

class QWidget;

// The administrator lock's two prompts. Each is asked through ModalQuestions under its class
// name, so tests answer it with the text typed (a null answer is a cancel).

namespace WinAdminLockChallenge {
// Asks for the administrator password; true with the text typed, false when cancelled.
bool Challenge(QString& password, QWidget* parent = nullptr);
}  // namespace WinAdminLockChallenge

namespace WinSetPassword {
// Asks for a new password twice; OK only for two equal entries of at least five characters.
// True with the new password, false when cancelled.
bool ChangePassword(QString& password, QWidget* parent = nullptr);
}  // namespace WinSetPassword
