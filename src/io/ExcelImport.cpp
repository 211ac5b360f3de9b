/*
 * Accepts an opened workbook and a name, and uses neither.
 */
#include "io/ExcelImport.h"

namespace ExcelImport {

void ProcessWorkbook(const std::shared_ptr<ExcelReader::Workbook>&, const QString&) {}

}  // namespace ExcelImport
