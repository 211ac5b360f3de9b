#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <exception>
#include <memory>

class CMColor;

// What the store's source files share beyond the class itself.
namespace LibraryFiles {

inline const QString kExtension = QStringLiteral(".vexo");
// Schema version of a library file.
constexpr qint64 kSchemaVersion = 3;

// The key every library file is opened with: SQLCipher's raw-key form of the key derived from
// the library-file key setting, derived once and again only when the setting changes; empty
// (plain files) for a blank setting. Any thread may ask.
QString cipherKey();

// A library or colour name as names are compared: trimmed, letter case folded.
inline QString nameKey(const QString& name) { return name.trimmed().toCaseFolded(); }

// The name as one file-name component: path separators and control characters become "_".
// Empty for a name that cannot name a file of its own (blank, "." or "..").
QString fileNameComponent(const QString& name);
// The file of a library of that name in the user's library folder; empty when there is no
// folder or the name cannot name a file (fileNameComponent).
QString libraryFileFor(const QString& name);

// `base`, or the first of "base 2", "base 3", ... that no registered library shows; empty when
// the registered names cannot be read.
QString firstFreeLibraryName(const QString& base);

// A JSON member as text: a string as it is, a number in decimal, anything else empty.
QString jsonText(const QJsonValue& value);

// The message of a caught failure; empty when it carries none.
QString messageOf(const std::exception& error);

// Deletes the files SQLite keeps beside a database: its rollback journal, and the log and index
// of write-ahead logging, which it makes even to read a file whose header asks for that mode.
// A later file of the same name would take them for its own.
void removeSideFiles(const QString& file);
// Deletes a database file with its side files. False when the file stays.
bool removeDatabaseFile(const QString& file);

// The colour of one stored row (type 0 spectral, 1 Lab, data its JSON, with the row's name and
// id), or none for a row that gives no usable colour.
std::shared_ptr<CMColor> colourOfRow(qint64 type, const QString& data, const QString& rowName, const QString& rowID);

// The colours of a library file the user picked, in stored order, read without trusting it:
// the file opens read-only as an untrusted database, must hold the colour table with its
// columns, and only those columns are read; rows that give no colour are passed over. False
// when the file does not open as a library (not a database, another key, a view or virtual
// table inside, no colour table); a SqliteException when a page cannot be read on the way.
bool readChosenLibraryFile(const QString& path, QList<std::shared_ptr<CMColor>>& colours);

// Why a library file from outside cannot be taken in whole: empty when it opens with the library
// key, holds the colour table and every page of it reads (SQLite's integrity check); else what
// failed, in words for the log.
QString unreadableLibraryReason(const QString& path);

// Whether a library file is damaged: its bytes fail SQLite's checks (a file that opens has every
// page read by the quick check, which finds a page changed inside it), it is cut short of a whole
// page, or its first page is plainly no enciphered page (text, zeros, an error
// page saved in its place). A file that is busy in another program, cannot be opened for its
// rights, or may be enciphered with another key (it reads as random bytes under ours, as a
// library written under another key setting does) is not: it is left where it is.
bool isDamagedLibraryFile(const QString& path);

// Moves a damaged library file aside as "<name>.damaged" (SafeFile::keepAside), with the side
// files SQLite keeps beside it, which a new file of the name would take for its own. The new
// path; empty when the file stays.
QString keepDamagedAside(const QString& path);

}  // namespace LibraryFiles
