#pragma once

#include <QDir>
#include <QFile>
#include <memory>
#include <ostream>

#include "colour/T7NCMProfiles.h"
#include "platform/CredentialStore.h"
#include "platform/T7NPrivacy.h"
#include "library_server/ServerBookmark.h"
#include "support/TempFolder.h"
#include "support/TextPrinting.h"

// An application data folder of the test's own, an empty bookmark list and a credential store
// in memory.
class ServerBookmarkTest : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    T7NCM::setSystemFolder(dataFolder());
    mStore = std::make_shared<InMemoryCredentialStore>();
    Credentials::setStore(mStore);
    ServerBookmark::bookmarks().clear();
  }
  void TearDown() override {
    T7NCM::setSystemFolder({});
    TempFolderTest::TearDown();
  }

  QString dataFolder() const { return path("ApplicationData/Vexo Orvel 2"); }
  QString bookmarkFile() const { return QDir(dataFolder()).filePath("ServerBookmarks"); }
  // The file's content as the program would write it: enciphered with the setting, or plain.
  void writeBookmarkFile(const QByteArray& json, bool enciphered = true) const {
    ASSERT_TRUE(T7NPrivacy::WriteFile(QString::fromUtf8(json), enciphered ? ServerBookmark::FilePassword() : QString(),
                                      bookmarkFile()));
  }
  QString bookmarkFileText() const { return T7NPrivacy::ReadFile(bookmarkFile(), ServerBookmark::FilePassword()); }
  QByteArray rawBookmarkFile() const {
    QFile file(bookmarkFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static void add(const QString& nickname, const QString& url, const QString& user, const QString& password) {
    ServerBookmark::bookmarks().append(std::make_shared<ServerBookmark>(nickname, url, user, password));
  }
  // "nickname|url|user|password" for each bookmark of the shared list, in order.
  static QStringList listed() {
    QStringList rows;
    for (const auto& b : ServerBookmark::bookmarks()) rows << QStringList{b->Nickname, b->URL, b->UserName, b->Password}.join('|');
    return rows;
  }

  std::shared_ptr<InMemoryCredentialStore> mStore;
};
