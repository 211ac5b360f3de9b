/*
 * Turns each request for a file into a question for ModalQuestions, with the kind, title, text and
 * filters filled in and a callback that runs the Qt file dialog. The openFile overloads differ
 * only in how they fill the arguments of askOpenFile, while saveFile builds its own question.
 * Either way the answer comes back as a QVariant and is returned as a string, empty on cancel.
 */
#include "dialogs/FileChoosers.h"

#include <QFileDialog>

#include "controls/MainGUIHook.h"
#include "controls/T7NExtensionsWindows.h"
#include "platform/Folders.h"
#include "platform/ModalQuestions.h"
#include "texts/Translations.h"

namespace FileChoosers {

namespace {

QStringList nameFilters(const FileTypes::Type& type) {
  // No type gives an empty filter list, and the pointer is then not followed.
  return type ? FileTypes::nameFilters(type->DisplayName) : QStringList();
}

// One open-file question for every overload: the filters, the window's title, its confirming
// button and starting folder (empty: the platform's own), the prompt as the question's text.
QString askOpenFile(const QStringList& filters, const QString& title, const QString& prompt,
                    const QString& actionCaption = {}, const QString& folder = {}) {
  ModalQuestions::Question question;
  question.kind = QStringLiteral("open-file");
  question.title = T7NExtensions::WindowTitle(title);
  question.text = prompt;
  question.choices = filters;
  // Everything is captured by reference, so the callback may run only while this function does.
  question.showModal = [&] {
    QFileDialog window(MainGUI::current(), question.title, folder);
    window.setFileMode(QFileDialog::ExistingFile);
    window.setNameFilters(filters);
    if (!actionCaption.isEmpty()) window.setLabelText(QFileDialog::Accept, actionCaption);
    // value(0) gives an empty string for an empty list, where first() would need an element.
    return QVariant(window.exec() == QDialog::Accepted ? window.selectedFiles().value(0) : QString());
  };
  return ModalQuestions::ask(question).toString();
}

}  // namespace

QString openFile(const FileTypes::Type& type) { return askOpenFile(nameFilters(type), {}, {}); }

QString openFile(const OpenDialog& dialog) {
  return askOpenFile(nameFilters(dialog.type), dialog.title, dialog.prompt, dialog.actionCaption, dialog.folder);
}

QString openFile(const QList<FileTypes::Type>& types, const QString& title, const QString& prompt) {
  return askOpenFile(FileTypes::nameFilters(FileTypes::join(types)), title, prompt);
}

QString saveFile(const SaveDialog& dialog) {
  const QStringList filters = nameFilters(dialog.type);
  ModalQuestions::Question question;
  question.kind = QStringLiteral("save-file");
  question.title = T7NExtensions::WindowTitle(dialog.title);
  question.text = dialog.proposedName;
  question.choices = filters;
  question.showModal = [&dialog, &filters, &question] {
    QFileDialog window(MainGUI::current(), question.title, Folders::documents());
    window.setAcceptMode(QFileDialog::AcceptSave);
    window.setNameFilters(filters);
    window.setDefaultSuffix(dialog.suffix);
    // This looks at the caller's title rather than question.title, which holds what WindowTitle
    // returned for it.
    if (!dialog.title.isEmpty()) {
      window.setLabelText(QFileDialog::Accept, Translations::kSave());
      window.setLabelText(QFileDialog::Reject, Translations::kCancel());
    }
    window.selectFile(dialog.proposedName);
    return QVariant(window.exec() == QDialog::Accepted ? window.selectedFiles().value(0) : QString());
  };
  return ModalQuestions::ask(question).toString();
}

}  // namespace FileChoosers
