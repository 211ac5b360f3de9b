#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/JsonWriter.h"

// A saved colour-library server: the user's name for it, its address as typed, and the account
// on it. Every window shares one ordered list of them, read at start-up from "ServerBookmarks"
// in the application data folder and written back by the bookmark editor.
//
// The file holds the records without their passwords, enciphered with a setting; each password
// lives in the credential store under a key made of the trimmed address and user name and, for
// the second and later bookmark of one account in the list, its place among them, so that two
// bookmarks of one account keep two passwords. Values are kept exactly as typed or read; only
// Valid and DisplayName look at trimmed text.
class ServerBookmark {
public:
  static constexpr const char* kFileName = "ServerBookmarks";

  ServerBookmark() = default;
  // A record of the file; members it lacks are empty, and so is every member without an object.
  explicit ServerBookmark(const QJsonObject* record);
  ServerBookmark(const QString& nickname, const QString& url, const QString& userName, const QString& password);

  // The nickname as stored when it is not blank, else the address.
  QString DisplayName() const;
  // The file's record: "name", "username", "password" (always empty) and "url", in that order.
  JsonWriter::Object ToJSON() const;
  // Address, user name and password all not blank; the nickname is not needed.
  bool Valid() const;
  // The key of the first bookmark of this address and user name; `occurrence` 2 and up give the
  // keys of the later ones.
  QString CredentialKey(int occurrence = 1) const;
  // The credential key of each bookmark of the list, in its order.
  static QStringList CredentialKeys(const QList<std::shared_ptr<ServerBookmark>>& list);

  // "ServerBookmarks" in the application data folder; NilObjectException before that folder is
  // fixed.
  static QString GetServerBookmarkFile();

  // Fills the shared list from the file and tells nobody. A missing, unreadable or blank file
  // gives an empty list and stays; one that is not a JSON array, or holds an element that is
  // neither a record nor null, is kept aside (WasDamaged) so that its bookmarks are not written
  // over, the records of such a list still read. Records without an address or user name are
  // dropped; one whose password the credential store lacks is kept, its password empty, for the
  // user to give on use. Passwords still in the file (its earlier form) move to the credential
  // store, and the file is written without them once every one of them is safely there.
  static void Load();
  // Writes the shared list to the file (deleting it for an empty list) and the passwords that
  // are known to the credential store; a password never goes into the file.
  static void Sync();

  // The shared list. The object is never replaced, only emptied and refilled.
  static QList<std::shared_ptr<ServerBookmark>>& bookmarks();
  // Whether the last Load found a file that is no list of bookmarks, or a list with an element
  // that is no bookmark, and where it was kept aside (empty when it could not be moved); and how
  // many bookmarks it gave all the same (those of the list's records), which are in the list and
  // written to a new file.
  static bool WasDamaged();
  static QString DamagedFile();
  static qsizetype BookmarksReadFromDamagedFile();

  // The bookmark file's cipher password: a setting with the program's default.
  static QString FilePassword();
  static void setFilePassword(const QString& password);
  static void resetFilePassword();

  QString Nickname;
  QString Password;
  QString URL;
  QString UserName;

private:
  bool hasAddressAndUser() const;
  // Stores the password under the key and reads it back: false when the store did not keep it.
  bool storePassword(const QString& key) const;
};
