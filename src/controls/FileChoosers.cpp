/*
 * Turns a file type into dialog filters and puts the open dialog to the user as a modal question.
 */
#include "controls/FileChoosers.h"

#include <QFileDialog>

#include "controls/MainGUI.h"
#include "platform/ModalQuestions.h"

namespace FileChoosers {

QString openFile(const FileTypes::Type& type) {
  // A null type gives no filters, so the dialog then does not narrow the files by type.
  const QStringList filters = type ? FileTypes::nameFilters(type->DisplayName) : QStringList();
  ModalQuestions::Question question;
  question.kind = QStringLiteral("open-file");
  question.choices = filters;
  question.showModal = [&filters] {
    return QVariant(QFileDialog::getOpenFileName(MainGUI::current(), QString(), QString(), filters.join(QStringLiteral(";;"))));
  };
  return ModalQuestions::ask(question).toString();
}

}  // namespace FileChoosers
