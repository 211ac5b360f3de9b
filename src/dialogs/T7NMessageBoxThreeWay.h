#pragma once

#include <QString>

#include "dialogs/DialogFrame.h"

class QLabel;
class SimpleButton;

// A choice between two actions or neither: a title, a message and three stacked full-width
// buttons, the action, the alternate action and Cancel. The captions give the actions their
// meaning; the box only reports which button closed it.
class T7NMessageBoxThreeWay : public DialogFrame {
  Q_OBJECT
public:
  enum Selection { Cancelled = -1, Alternate = 1, Action = 2 };

  // The captions are shown trimmed. The third button says Cancel unless the caller names what
  // choosing neither action does.
  T7NMessageBoxThreeWay(const QString& title, const QString& message, const QString& actionCaption,
                        const QString& alternateCaption, const QString& cancelCaption = {});

  // Asks through ModalQuestions (kind "T7NMessageBoxThreeWay", choices action, alternate,
  // Cancel or the caption given) and returns UserSelection: an answer of 2 or 1 chooses that
  // button, any other answer or none is -1.
  static int Ask(const QString& title, const QString& message, const QString& actionCaption,
                 const QString& alternateCaption, const QString& cancelCaption = {});

  // 2 the action, 1 the alternate action, -1 Cancel, a close without a button, or no box yet.
  static int UserSelection();
  static void setUserSelection(int selection);

  QLabel* TheTitle = nullptr;
  SimpleButton* ActionButton = nullptr;
  QLabel* theMessage = nullptr;
  SimpleButton* alternateActionButton = nullptr;
  SimpleButton* CancelButton = nullptr;

protected:
  void Opening() override;

private:
  void finish(Selection selection);
};
