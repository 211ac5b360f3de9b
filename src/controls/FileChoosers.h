#pragma once

#include <QString>

#include "controls/FileTypes.h"

// The platform's file dialogs, asked through ModalQuestions (kind "open-file"; the choices are
// the dialog's name filters) so that tests can answer them.
namespace FileChoosers {

// The file the user chose to open among files of the type; empty when cancelled.
QString openFile(const FileTypes::Type& type);

}  // namespace FileChoosers
