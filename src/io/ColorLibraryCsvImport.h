#pragma once

#include <QList>
#include <QString>
#include <memory>

class CMColor;

namespace T7NApp {

// The semicolon-separated colour export of the maker's colour-library application: a "sep=;"
// line, any lines, a header line beginning with "index", then one colour per line.
namespace ToolboxFile {

// Every colour of the file as a spectral value, in the order of its lines; an empty list when
// the file is missing, unreadable, of another format, holds no colour, or has any line that
// cannot be read (colours already read are dropped too, so a file is taken whole or not at all).
QList<std::shared_ptr<CMColor>> Import(const QString& file);

}  // namespace ToolboxFile
}  // namespace T7NApp
