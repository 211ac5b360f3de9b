/*
 * Runs a question with two or three actions and a cancel button, and reports the choice as a
 * Selection value. The button handlers all lead to finish(), which stores the selection and closes
 * the dialogue. Ask() passes the question through ModalQuestions, with a lambda that runs the box,
 * and then checks the returned number against the actions really offered. Anything that does not
 * match becomes Cancelled.
 */
#include "dialogs/T7NMessageBoxThreeWay.h"

#include <QLabel>

#include "controls/SimpleButton.h"
#include "platform/ModalQuestions.h"
#include "texts/Translations.h"

namespace {
// Used for both the button and the list of choices, so that the two show the same caption. A
// caption of blanks counts as none.
QString cancelCaptionOr(const QString& caption) {
  return caption.trimmed().isEmpty() ? Translations::kCancel() : caption.trimmed();
}
}  // namespace

// Each button overlaps the one above it by a point; the later, lower one is drawn over it. An
// extra button makes the box one button taller.
T7NMessageBoxThreeWay::T7NMessageBoxThreeWay(const QString& title, const QString& message,
                                             const QString& actionCaption, const QString& alternateCaption,
                                             const QString& cancelCaption, const QString& extraCaption)
    : DialogFrame(338, extraCaption.trimmed().isEmpty() ? 364 : 403) {
  const bool extra = !extraCaption.trimmed().isEmpty();
  TheTitle = addLabel(QRect(20, 11, 298, 35), QStringLiteral("Arial Bold"), 16, QStringLiteral("Untitled"), false,
                      Qt::AlignCenter);
  ActionButton = addButton(QRect(0, 246, 338, 40), Translations::kSelectedPatchOnly(), false);
  theMessage = addMessage(QRect(20, 58, 298, 176));
  alternateActionButton = addButton(QRect(0, 285, 338, 40), Translations::kAllPatches(), false);
  // With the extra button at 324, Cancel moves from 324 to 363 and ends at 403, the height chosen
  // above; without it Cancel ends at 364.
  if (extra) extraActionButton = addButton(QRect(0, 324, 338, 40), extraCaption.trimmed(), false);
  CancelButton = addButton(QRect(0, extra ? 363 : 324, 338, 40), Translations::kCancel(), true);
  connect(ActionButton, &SimpleButton::Pressed, this, [this] { finish(Action); });
  connect(alternateActionButton, &SimpleButton::Pressed, this, [this] { finish(Alternate); });
  if (extra) connect(extraActionButton, &SimpleButton::Pressed, this, [this] { finish(Extra); });
  connect(CancelButton, &SimpleButton::Pressed, this, [this] { finish(Cancelled); });
  setDefaultButton(CancelButton);  // the one drawn filled

  TheTitle->setText(title);
  theMessage->setText(message);
  ActionButton->setCaption(actionCaption);
  alternateActionButton->setCaption(alternateCaption);
  CancelButton->setCaption(cancelCaptionOr(cancelCaption));
}

int T7NMessageBoxThreeWay::Ask(const QString& title, const QString& message, const QString& actionCaption,
                               const QString& alternateCaption, const QString& cancelCaption,
                               const QString& extraCaption) {
  const bool extra = !extraCaption.trimmed().isEmpty();
  // The answer is a Selection value and not a position in this list: the action stands first here
  // but is chosen by 2.
  QStringList choices{actionCaption.trimmed(), alternateCaption.trimmed()};
  if (extra) choices << extraCaption.trimmed();
  choices << cancelCaptionOr(cancelCaption);
  const QVariant answer = ModalQuestions::ask({QStringLiteral("T7NMessageBoxThreeWay"), title, message, choices, [&] {
                                                 T7NMessageBoxThreeWay box(title, message, actionCaption,
                                                                           alternateCaption, cancelCaption,
                                                                           extraCaption);
                                                 box.exec();
                                                 return QVariant(box.userSelection());
                                               }});
  // An answer that is no number turns into 0, which is no Selection, and so ends as Cancelled. A 3
  // counts only when the extra action was offered.
  const int chosen = answer.isNull() ? Cancelled : answer.toInt();
  const bool offered = chosen == Action || chosen == Alternate || (extra && chosen == Extra);
  return offered ? chosen : Cancelled;
}

void T7NMessageBoxThreeWay::Opening() {
  // Reset at the opening, so that a close without a button reads as Cancelled and not as an
  // earlier choice.
  mSelection = Cancelled;
  DialogFrame::Opening();
}

void T7NMessageBoxThreeWay::finish(Selection selection) {
  // Stored before done() ends exec(). Every action gives the same Accepted result, so only the
  // stored selection tells them apart.
  mSelection = selection;
  done(selection == Cancelled ? Rejected : Accepted);
}
