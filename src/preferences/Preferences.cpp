// The preferences, the shortcut kept in them, their save and the message box.

#include "preferences/Preferences.h"

#include <QSet>

#include "colour/T7NCMToleranceSet.h"
#include "platform/Errors.h"
#include "platform/ModalQuestions.h"
#include "platform/PendingFiles.h"
#include "platform/ProcessState.h"
#include "preferences/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

const QString kShortcutKey = QStringLiteral("shortcut");

struct ModuleState {
  QString shortcut;
  T7NDictionary* preferences = nullptr;
  T7NApp::MessageWindow messageWindow;
  QSet<QString> unsavedTold;  // settings files whose failed write the user has been told of
};

ModuleState& module() {
  static ModuleState state;
  return state;
}

}  // namespace

namespace T7NApp {

QString Shortcut() { return module().shortcut; }
void setShortcut(const QString& shortcut) { module().shortcut = shortcut; }
T7NDictionary* Preferences() { return module().preferences; }
void setPreferences(T7NDictionary* preferences) { module().preferences = preferences; }

void reset() { module() = ModuleState{}; }
const ProcessState::OnReset kResetWithTheProcess(&reset);

void loadShortcut() {
  T7NDictionary* preferences = Preferences();
  if (!preferences) throw NilObjectException(QStringLiteral("The preferences have not been opened."));
  setShortcut(preferences->value(kShortcutKey).toString());
}

bool save() {
  const auto tolerances = T7NCM::defaultTolerance();
  const bool tolerancesSaved = !tolerances || tolerances->save();
  T7NDictionary* preferences = Preferences();
  if (!preferences) throw NilObjectException(QStringLiteral("The preferences have not been opened."));
  preferences->insert(kShortcutKey, Shortcut());
  return preferences->save() && tolerancesSaved;
}

void TellUnsavedSettings(const QString& what, const QString& file, bool saved) {
  if (saved) {
    module().unsavedTold.remove(file);
    return;
  }
  if (module().unsavedTold.contains(file)) return;
  module().unsavedTold.insert(file);
  // Written later by a retry, the file is saved as surely as by a save that succeeds: the next
  // full disk is told again.
  PendingFiles::setWrittenListener([](const QString& written) { module().unsavedTold.remove(written); });
  T7NMessageBox(Translations::kSettings(),
                QStringLiteral("%1 could not be saved to \"%2\". Check that the disk has room; until then your changes "
                               "hold only until the program ends.")
                    .arg(what, file));
}

void T7NMessageBox(const QString& title, const QString& message, const QString& linkText, const QString& linkAddress) {
  ModalQuestions::Question question;
  question.kind = QStringLiteral("message");
  question.title = title;
  question.text = message;
  question.choices = {Translations::kOK()};
  if (const MessageWindow window = module().messageWindow) {
    question.showModal = [=] {
      window(title, message, linkText, linkAddress);
      return QVariant(0);
    };
  }
  ModalQuestions::ask(question);
}

void setMessageWindow(MessageWindow window) { module().messageWindow = std::move(window); }

}  // namespace T7NApp
