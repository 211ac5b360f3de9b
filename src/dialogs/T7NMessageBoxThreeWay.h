#pragma once

#include <QString>

#include "dialogs/DialogFrame.h"

class QLabel;
class SimpleButton;

// A choice between two actions or neither: a title, a message and three stacked full-width
// buttons, the action, the alternate action and Cancel. The captions give the actions their
// meaning; the box only reports which button closed it. A question with a third action shows it
// as a fourth button, above Cancel.
class T7NMessageBoxThreeWay : public DialogFrame {
  Q_OBJECT
public:
  enum Selection { Cancelled = -1, Alternate = 1, Action = 2, Extra = 3 };

  // The captions are shown trimmed. The third button says Cancel unless the caller names what
  // choosing neither action does. Without an extra caption there is no extra button.
  T7NMessageBoxThreeWay(const QString& title, const QString& message, const QString& actionCaption,
                        const QString& alternateCaption, const QString& cancelCaption = {},
                        const QString& extraCaption = {});

  // Asks through ModalQuestions (kind "T7NMessageBoxThreeWay", choices action, alternate, the
  // extra action when there is one, and Cancel or the caption given) and returns the selection:
  // an answer of 2 or 1 (or 3, with an extra action) chooses that button, any other answer or
  // none is -1.
  static int Ask(const QString& title, const QString& message, const QString& actionCaption,
                 const QString& alternateCaption, const QString& cancelCaption = {},
                 const QString& extraCaption = {});

  // This box's: 2 the action, 1 the alternate action, 3 the extra action, -1 Cancel, a close
  // without a button, or not yet closed.
  int userSelection() const { return mSelection; }

  QLabel* TheTitle = nullptr;
  SimpleButton* ActionButton = nullptr;
  QLabel* theMessage = nullptr;
  SimpleButton* alternateActionButton = nullptr;
  SimpleButton* extraActionButton = nullptr;  // only with an extra caption
  SimpleButton* CancelButton = nullptr;

protected:
  void Opening() override;

private:
  void finish(Selection selection);

  int mSelection = Cancelled;
};
