/*
 * Asks for a name and lets it be saved only if it is neither blank nor taken. One check, canUse(),
 * serves twice: it switches the Save button as the text changes, and it judges the answer that
 * comes back through ModalQuestions. Names are compared in a trimmed, lower-case form, while the
 * saved name keeps its typed form.
 */
#include "dialogs/T7NNameBox.h"

#include <QLabel>

#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "platform/ModalQuestions.h"
#include "texts/Translations.h"

namespace {
// With this form " Red" and "red" count as the same name.
QString comparable(const QString& name) { return name.trimmed().toLower(); }

QStringList comparable(const QStringList& names) {
  QStringList result;
  for (const QString& name : names) result.append(comparable(name));
  return result;
}
}  // namespace

T7NNameBox::T7NNameBox(const QString& title, const QString& message, const QString& defaultName,
                       const QStringList& namesInUse)
    : DialogFrame(304, 328) {
  TheTitle = addTitle(QRect(1, 11, 302, 35), 18);
  SimpleButton1 = addButton(QRect(0, 288, 152, 40), Translations::kCancel(), false);
  theMessage = addMessage(QRect(20, 70, 264, 156));
  SaveButton = addButton(QRect(152, 288, 152, 40), Translations::kSave(), true);
  theName = new OrvelTextField(this);
  theName->setGeometry(20, 238, 264, 30);
  theName->setHintText(Translations::kName());
  theName->setAllowsSpellChecking(true);
  connect(SimpleButton1, &SimpleButton::Pressed, this, &T7NNameBox::SimpleButton1_Pressed);
  connect(SaveButton, &SimpleButton::Pressed, this, &T7NNameBox::SaveButton_Pressed);
  connect(theName, &OrvelTextField::TextChanged, this, &T7NNameBox::theName_TextChanged);
  setDefaultButton(SaveButton);

  TheTitle->setText(title);
  theMessage->setText(message);
  theName->setText(defaultName);
  cantUse = comparable(namesInUse);
  // Run once by hand after cantUse is filled, since a check made during setText() above would have
  // seen an empty list.
  theName_TextChanged();
}

std::optional<QString> T7NNameBox::GetName(const QString& title, const QString& message, const QString& defaultName,
                                           const QStringList& namesInUse) {
  const QVariant answer = ModalQuestions::ask(
      {QStringLiteral("T7NNameBox"), title, message, {Translations::kCancel(), Translations::kSave()}, [&] {
         T7NNameBox box(title, message, defaultName, namesInUse);
         // A cancelled box gives a null QVariant, which fails the string test below.
         return box.exec() == Accepted && box.savedName() ? QVariant(*box.savedName()) : QVariant();
       }});
  const bool saved = answer.typeId() == QMetaType::QString && canUse(answer.toString(), comparable(namesInUse));
  return saved ? std::optional(answer.toString()) : std::nullopt;
}

bool T7NNameBox::canUse(const QString& name, const QStringList& cantUse) {
  const QString candidate = comparable(name);
  // contains() is case-sensitive, so cantUse must already be in comparable form: an entry left as
  // "Red" would let "red" through.
  return !candidate.isEmpty() && !cantUse.contains(candidate);
}

void T7NNameBox::theName_TextChanged() { SaveButton->setEnabled(canUse(theName->getText(), cantUse)); }

void T7NNameBox::SimpleButton1_Pressed() {
  mSaved.reset();
  reject();
}

void T7NNameBox::SaveButton_Pressed() {
  // Stored before accept(), because GetName() wants both the Accepted result and a saved name.
  mSaved = theName->getText();
  accept();
}
