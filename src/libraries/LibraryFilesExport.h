#pragma once

#include <QList>
#include <QString>
#include <memory>

class CMColor;

// Library colours written to files: ASE swatches, a library file of our own kind and a CxF3
// document, each replacing the chosen file only once it is complete; the file names proposed
// for them; and moving a file into a folder without overwriting. Nothing here shows a message.
namespace LibraryFilesExport {

// The display name trimmed ("Library" when blank), the characters file systems refuse as "-",
// then "." and the extension trimmed and lower-cased (none when blank).
QString ExportLibraryFileName(const QString& displayName, const QString& extension);

// Moves the file into the folder (made when missing) under its own name, or the first of
// "<base> 2.<suffix>", "<base> 3.<suffix>", ... that the folder does not hold. Nothing happens
// for no file, no folder, or a folder that cannot be made; an IOException when the move fails.
void moveFileTo(const QString& file, const QString& folder);

// Each writer answers empty when every colour it takes was written, else the reason; the file
// that was there before then stays as it was.
// ASE: every Lab colour as stored and every spectral colour as its own Lab; other kinds are
// left out.
QString writeASE(const QList<std::shared_ptr<CMColor>>& colours, const QString& path);
// A library file: an existing one keeps its colours and gains copies of the Lab and spectral
// colours with a name (others are left out), numbered where it holds the name already; a new
// one is made under another name and given its own only once complete.
QString writeLibraryFile(const QList<std::shared_ptr<CMColor>>& colours, const QString& path);
// A CxF3 document of every colour as a standard.
QString writeCxF3(const QList<std::shared_ptr<CMColor>>& colours, const QString& path);

}  // namespace LibraryFilesExport
