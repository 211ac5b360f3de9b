#include "dialogs/FileChoosers.h"

#include <QFileDialog>

#include "controls/MainGUI.h"
#include "platform/Folders.h"
#include "platform/ModalQuestions.h"
#include "texts/Translations.h"

namespace FileChoosers {

namespace {

QStringList nameFilters(const FileTypes::Type& type) {
  return type ? FileTypes::nameFilters(type->DisplayName) : QStringList();
}

}  // namespace

QString openFile(const FileTypes::Type& type) { return openFile(OpenDialog{type, {}, {}, {}, {}}); }

QString openFile(const OpenDialog& dialog) {
  const QStringList filters = nameFilters(dialog.type);
  ModalQuestions::Question question;
  question.kind = QStringLiteral("open-file");
  question.title = dialog.title;
  question.text = dialog.prompt;
  question.choices = filters;
  question.showModal = [&dialog, &filters] {
    QFileDialog window(MainGUI::current(), dialog.title, dialog.folder);
    window.setFileMode(QFileDialog::ExistingFile);
    window.setNameFilters(filters);
    if (!dialog.actionCaption.isEmpty()) window.setLabelText(QFileDialog::Accept, dialog.actionCaption);
    if (!dialog.prompt.isEmpty()) window.setLabelText(QFileDialog::FileName, dialog.prompt);
    return QVariant(window.exec() == QDialog::Accepted ? window.selectedFiles().value(0) : QString());
  };
  return ModalQuestions::ask(question).toString();
}

QString openFile(const QList<FileTypes::Type>& types, const QString& title, const QString& prompt) {
  const QStringList filters = FileTypes::nameFilters(FileTypes::join(types));
  ModalQuestions::Question question;
  question.kind = QStringLiteral("open-file");
  question.title = title;
  question.text = prompt;
  question.choices = filters;
  question.showModal = [&] {
    return QVariant(QFileDialog::getOpenFileName(MainGUI::current(), title, QString(), filters.join(QStringLiteral(";;"))));
  };
  return ModalQuestions::ask(question).toString();
}

QString saveFile(const SaveDialog& dialog) {
  const QStringList filters = nameFilters(dialog.type);
  ModalQuestions::Question question;
  question.kind = QStringLiteral("save-file");
  question.title = dialog.title;
  question.text = dialog.proposedName;
  question.choices = filters;
  question.showModal = [&dialog, &filters] {
    QFileDialog window(MainGUI::current(), dialog.title, Folders::documents());
    window.setAcceptMode(QFileDialog::AcceptSave);
    window.setNameFilters(filters);
    window.setDefaultSuffix(dialog.suffix);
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
