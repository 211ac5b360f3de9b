#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <utility>

#include "io/Workbook.h"
#include "platform/Errors.h"
#include "support/TempFolder.h"
#include "support/ZipFixture.h"

using Parts = QList<std::pair<QString, QByteArray>>;

// Workbooks built part by part in a temporary folder.
class WorkbookTest : public TempFolderTest {
protected:
  static QByteArray xml(const char* body) {
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "\n" + body;
  }

  // A package of one sheet "Sheet1" at xl/worksheets/sheet1.xml with the given sheet part, and
  // any further parts.
  static Parts oneSheet(const QByteArray& sheet, const Parts& more = {}) {
    Parts parts = {
        {"xl/workbook.xml",
         xml(R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)")},
        {"xl/_rels/workbook.xml.rels",
         xml(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
</Relationships>)")},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    return parts + more;
  }

  static QByteArray sheetOf(const char* content) {
    return xml("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">") +
           content + "</worksheet>";
  }

  std::shared_ptr<ExcelReader::Workbook> open(const Parts& parts, const QString& name = "book.xlsx") {
    writeZip(path(name), parts);
    return ExcelReader::Workbook::Open(path(name));
  }

  // The message of the IOException that opening raises, or empty text when it opens.
  QString failure(const Parts& parts) {
    try {
      open(parts);
    } catch (const IOException& error) {
      return error.message();
    }
    return {};
  }
};
