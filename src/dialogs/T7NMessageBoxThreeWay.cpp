#include "dialogs/T7NMessageBoxThreeWay.h"

#include <QLabel>

#include "controls/SimpleButton.h"
#include "platform/ModalQuestions.h"
#include "texts/Translations.h"

namespace {
QString cancelCaptionOr(const QString& caption) {
  return caption.trimmed().isEmpty() ? Translations::kCancel() : caption.trimmed();
}

int& userSelection() {
  static int value = T7NMessageBoxThreeWay::Cancelled;
  return value;
}
}  // namespace

// Each button overlaps the one above it by a point; the later, lower one is drawn over it.
T7NMessageBoxThreeWay::T7NMessageBoxThreeWay(const QString& title, const QString& message,
                                             const QString& actionCaption, const QString& alternateCaption,
                                             const QString& cancelCaption)
    : DialogFrame(338, 364) {
  TheTitle = addLabel(QRect(20, 11, 298, 35), QStringLiteral("Arial Bold"), 16, QStringLiteral("Untitled"), false,
                      Qt::AlignCenter);
  ActionButton = addButton(QRect(0, 246, 338, 40), Translations::kSelectedPatchOnly(), false);
  theMessage = addMessage(QRect(20, 58, 298, 176));
  alternateActionButton = addButton(QRect(0, 285, 338, 40), Translations::kAllPatches(), false);
  CancelButton = addButton(QRect(0, 324, 338, 40), Translations::kCancel(), true);
  connect(ActionButton, &SimpleButton::Pressed, this, [this] { finish(Action); });
  connect(alternateActionButton, &SimpleButton::Pressed, this, [this] { finish(Alternate); });
  connect(CancelButton, &SimpleButton::Pressed, this, [this] { finish(Cancelled); });
  setDefaultButton(CancelButton);  // the one drawn filled

  TheTitle->setText(title);
  theMessage->setText(message);
  ActionButton->setCaption(actionCaption);
  alternateActionButton->setCaption(alternateCaption);
  CancelButton->setCaption(cancelCaptionOr(cancelCaption));
}

int T7NMessageBoxThreeWay::Ask(const QString& title, const QString& message, const QString& actionCaption,
                               const QString& alternateCaption, const QString& cancelCaption) {
  const QVariant answer = ModalQuestions::ask({QStringLiteral("T7NMessageBoxThreeWay"), title, message,
                                               {actionCaption.trimmed(), alternateCaption.trimmed(),
                                                cancelCaptionOr(cancelCaption)},
                                               [&] {
                                                 T7NMessageBoxThreeWay box(title, message, actionCaption,
                                                                           alternateCaption, cancelCaption);
                                                 box.exec();
                                                 return QVariant(UserSelection());
                                               }});
  const int chosen = answer.isNull() ? Cancelled : answer.toInt();
  setUserSelection(chosen == Action || chosen == Alternate ? chosen : Cancelled);
  return UserSelection();
}

int T7NMessageBoxThreeWay::UserSelection() { return userSelection(); }
void T7NMessageBoxThreeWay::setUserSelection(int selection) { userSelection() = selection; }

void T7NMessageBoxThreeWay::Opening() {
  setUserSelection(Cancelled);
  DialogFrame::Opening();
}

void T7NMessageBoxThreeWay::finish(Selection selection) {
  setUserSelection(selection);
  done(selection == Cancelled ? Rejected : Accepted);
}
