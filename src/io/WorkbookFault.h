#pragma once

#include <QString>
#include <exception>

namespace ExcelReader {

// Why a workbook cannot be read, in words that name the part and the problem
// ("xl/styles.xml is not well-formed XML (line 3)."). `Workbook::Open` puts the file's name
// in front and raises it as an IOException.
class WorkbookFault : public std::exception {
public:
  explicit WorkbookFault(QString problem) : mProblem(std::move(problem)) {}
  const QString& problem() const noexcept { return mProblem; }
  const char* what() const noexcept override { return "workbook fault"; }

private:
  QString mProblem;
};

}  // namespace ExcelReader
