#pragma once

#include <QString>

#include "controls/FileTypes.h"

// The platform's file dialogs, asked through ModalQuestions so that tests can answer them.
namespace FileChoosers {

// Asked as kind "open-file", the dialog's name filters as choices. The file the user chose to
// open among files of the type; empty when cancelled.
QString openFile(const FileTypes::Type& type);
// The same among files of any of the types, under a title, with a prompt for the user (the
// question's text).
QString openFile(const QList<FileTypes::Type>& types, const QString& title, const QString& prompt);

struct OpenDialog {
  FileTypes::Type type;   // the filter; none shows every file
  QString title;          // empty: the platform's own
  QString actionCaption;  // the confirming button; empty: the platform's own
  QString prompt;         // the question's text
  QString folder;         // where the dialog starts; empty or missing: the platform's choice
};
// As openFile, with the dialog's title, button, prompt and starting folder.
QString openFile(const OpenDialog& dialog);

struct SaveDialog {
  FileTypes::Type type;  // the filter; none shows every file
  QString suffix;        // added by the dialog to a typed name without it, before it asks to replace
  QString proposedName;
  QString title;         // with a title the dialog's buttons read "Save" and "Cancel"
};

// Asked as kind "save-file": the title, the proposed name as text and the dialog's name filters
// as choices. The file chosen, or empty when cancelled.
QString saveFile(const SaveDialog& dialog);

}  // namespace FileChoosers
