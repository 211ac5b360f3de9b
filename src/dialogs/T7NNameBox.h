#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "dialogs/DialogFrame.h"

class OrvelTextField;
class QLabel;
class SimpleButton;

// Asks for a new name that is not blank and not already in use: a title, a message, the name
// field and Cancel and Save. Save is enabled only while the field's text passes that check.
class T7NNameBox : public DialogFrame {
  Q_OBJECT
public:
  T7NNameBox(const QString& title, const QString& message, const QString& defaultName, const QStringList& namesInUse);

  // Asks through ModalQuestions (kind "T7NNameBox", choices Cancel and Save), the field filled
  // with the default name, and returns the saved name exactly as typed, or none when the box was
  // left any other way than by Save. A text answer that Save would refuse (blank, or in use)
  // counts as a cancel too.
  static std::optional<QString> GetName(const QString& title, const QString& message, const QString& defaultName,
                                        const QStringList& namesInUse);

  // The name this box was left with by Save, untrimmed; none before, and after a cancel.
  const std::optional<QString>& savedName() const { return mSaved; }

  // Whether Save may take `name`: not blank, and none of `cantUse` once both are trimmed and
  // lower-cased (the names of cantUse are already).
  static bool canUse(const QString& name, const QStringList& cantUse);

  QStringList cantUse;  // the names in use, trimmed and lower-cased, in the caller's order

  QLabel* TheTitle = nullptr;
  SimpleButton* SimpleButton1 = nullptr;  // Cancel
  QLabel* theMessage = nullptr;
  SimpleButton* SaveButton = nullptr;
  OrvelTextField* theName = nullptr;

private:
  void theName_TextChanged();
  void SimpleButton1_Pressed();
  void SaveButton_Pressed();

  std::optional<QString> mSaved;
};
