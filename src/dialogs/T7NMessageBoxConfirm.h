#pragma once

#include <QString>

#include "dialogs/DialogFrame.h"

class QLabel;
class SimpleButton;

// A yes-or-no question before a change: the question in the middle, Cancel on the left and OK on
// the right, or two captions that name the choices. The box has no title line; its title is the
// window's, unless the asker wants it drawn in the box, as the three-way question draws its own.
// Asked through T7NExtensions::Confirm and CustomConfirm.
class T7NMessageBoxConfirm : public DialogFrame {
  Q_OBJECT
public:
  // Titles, fills and places the box: over the main window, else in the middle of the first
  // display's available area. The buttons say OK and Cancel unless the caller names what each
  // does (an empty caption keeps the usual one).
  T7NMessageBoxConfirm(const QString& title, const QString& message, const QString& confirmCaption = {},
                       const QString& cancelCaption = {}, bool titleInside = false);

  // Asks through ModalQuestions (kind "T7NMessageBoxConfirm", choices Cancel and OK, or the
  // captions given); an answer that is true (or 1, the index of the confirming button) confirms,
  // any other answer or none does not.
  static bool Ask(const QString& title, const QString& message, const QString& confirmCaption = {},
                  const QString& cancelCaption = {});
  // The same with the title drawn as the box's first line, the window titled with the program.
  static bool AskTitled(const QString& title, const QString& message, const QString& confirmCaption,
                        const QString& cancelCaption);

  // True when this box was closed with OK; false until then, and from each opening.
  bool confirmed() const { return mConfirmed; }

  QLabel* TheTitle = nullptr;  // only with the title inside
  SimpleButton* SelectedButton = nullptr;  // OK
  QLabel* theMessage = nullptr;
  SimpleButton* CancelButton = nullptr;

protected:
  void Opening() override;

private:
  static bool ask(const QString& title, const QString& message, const QString& confirmCaption,
                  const QString& cancelCaption, bool titleInside);
  void placeOnFirstDisplay();
  void SelectedButton_Pressed();
  void CancelButton_Pressed();

  bool mConfirmed = false;
};
