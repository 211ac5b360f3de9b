#pragma once

#include <QDialog>
#include <QString>

class OrvelTextField;
class SimpleButton;
class ThemeLabel;

// The administrator lock's two windows. Each is asked through ModalQuestions under its class
// name, so tests answer it with the text typed (a null answer is a cancel). Neither judges a
// password: the callers hand what was typed to AdminLock.

// Asks for the administrator password. OK only while the field holds more than blanks; Return
// confirms as OK does.
class WinAdminLockChallenge : public QDialog {
  Q_OBJECT
public:
  explicit WinAdminLockChallenge(QWidget* parent = nullptr);

  // True with the text exactly as typed; false when cancelled, the argument left as it was.
  static bool Challenge(QString& password, QWidget* parent = nullptr);

  ThemeLabel* Label1 = nullptr;
  OrvelTextField* TextPassCode = nullptr;
  SimpleButton* ButtonCancel = nullptr;
  SimpleButton* buttonOK = nullptr;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void doComplete();
  // The typed text, handed over once; the window keeps no copy after it closes.
  QString mConfirmed;
};

// Asks for a new password twice: OK only for two entries that agree (letter case aside) and
// hold at least five characters once trimmed; "Passwords do not match" when they are long enough
// but differ. Return does nothing.
class WinSetPassword : public QDialog {
  Q_OBJECT
public:
  explicit WinSetPassword(QWidget* parent = nullptr);

  // True with the first entry trimmed, its letter case kept; false when cancelled, the argument
  // emptied.
  static bool ChangePassword(QString& password, QWidget* parent = nullptr);

  ThemeLabel* Label1 = nullptr;
  OrvelTextField* TextPassword = nullptr;
  OrvelTextField* TextConfirmPassword = nullptr;
  ThemeLabel* textDontMatch = nullptr;
  SimpleButton* ButtonCancel = nullptr;
  SimpleButton* buttonOK = nullptr;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void doCheckContinue();
  QString mConfirmed;
};

// Overwrites a typed password in place before it is dropped, so that no copy of it lingers in
// freed memory.
void forgetPassword(QString& password);
