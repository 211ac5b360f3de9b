#pragma once

#include <QString>
#include <memory>

namespace ExcelReader {
class Workbook;
}

// Where an imported workbook goes once read.
namespace ExcelImport {

// Takes the opened workbook (nullptr when none was opened) and the file's name without its
// extension. Nothing uses a workbook yet, so it does nothing.
void ProcessWorkbook(const std::shared_ptr<ExcelReader::Workbook>& workbook, const QString& name);

}  // namespace ExcelImport
