#pragma once

#include <QByteArray>
#include <QString>

class WorkPool;

// The cipher routine of the program's own files. With a key, a text is stored as "t7n" followed
// by Base64 of the Blowfish-CBC encipherment of the Base64 of its UTF-8 bytes; with an empty key
// it stays plain. Reading accepts both forms. None of these functions throws. Where OpenSSL
// offers no Blowfish, enciphering answers empty text and a write of an enciphered file fails.
//
// Deciphering a body of megabytes (a large job file, the portal's cached history values) is split
// into pieces on the pool its caller hands, when it hands one; without one, and for anything under
// a megabyte, it runs on the asking thread.
namespace T7NPrivacy {

QString Encrypt(const QString& text, const QString& key);
QString Decrypt(const QString& text, const QString& key, WorkPool* pool = nullptr);

// The same for bytes that need not be text (a library file): enciphered exactly as Encrypt
// enciphers a text's UTF-8 bytes, so that each pair reads the other's output. With an empty key
// the bytes are taken as UTF-8 text, as Encrypt leaves a text; text without the marker comes
// back as its UTF-8 bytes.
QString EncryptBytes(QByteArrayView bytes, const QString& key);
QByteArray DecryptBytes(const QString& text, const QString& key, WorkPool* pool = nullptr);

// The file's plain text, or empty text when it is missing, unreadable or cannot be deciphered.
QString ReadFile(const QString& file, const QString& key, WorkPool* pool = nullptr);
// The same as UTF-8 bytes, which spares a large document the conversions to and from text.
QByteArray ReadUtf8File(const QString& file, const QString& key, WorkPool* pool = nullptr);

// Writes the text (enciphered when a key is given) as the file's whole content, replacing any
// old file only once the new content is safely on disk. True when the file exists afterwards;
// false, with any old file untouched, when not every byte could be written (a full disk).
bool WriteFile(const QString& text, const QString& key, const QString& file);
// The same for text already in UTF-8, which spares a large text two conversions.
bool WriteUtf8File(const QByteArray& utf8, const QString& key, const QString& file);
// As WriteUtf8File, for a file the program can fetch again: it replaces the old file as safely
// for readers but does not wait for the disk first (SafeFile::writeRefetchable).
bool WriteRefetchableUtf8File(const QByteArray& utf8, const QString& key, const QString& file);
// As WriteUtf8File, for a settings file of the program: content the disk does not take now is
// kept and written once it does, at the latest at the quit (PendingFiles). False while it waits.
bool WriteSettingsFile(const QByteArray& utf8, const QString& key, const QString& file);

}  // namespace T7NPrivacy
