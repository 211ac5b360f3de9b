// What the colour-library server client reads: the server bookmarks file, deciphered, with the
// passwords of its bookmarks, and a server's colour list. The input is the plain text of both:
// the client enciphers each as the file and the server do.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>

#include "colour/T7NCMProfiles.h"
#include "fuzz/ColourScience.h"
#include "fuzz/FuzzTarget.h"
#include "library_server/ServerBookmark.h"
#include "library_server/T7NServerSocket.h"
#include "platform/CredentialStore.h"
#include "platform/T7NPrivacy.h"

namespace {

// Every bookmark read keeps its place and password once it is written back and read again, so
// that no two bookmarks share one stored password.
void readBookmarks(const QByteArray& text) {
  // A store of this input's own: the user's credential store is never touched.
  Credentials::setStore(std::make_shared<InMemoryCredentialStore>());
  // The bookmarks live in the application data folder, fixed under the scratch root.
  if (T7NCM::systemFolder().isEmpty()) {
    const QString folder = QDir(Folders::applicationData()).filePath(QStringLiteral("Vexo Orvel 2"));
    QDir().mkpath(folder);
    T7NCM::setSystemFolder(folder);
  }
  const QString file = ServerBookmark::GetServerBookmarkFile();
  if (!T7NPrivacy::WriteUtf8File(text, ServerBookmark::FilePassword(), file)) return;
  ServerBookmark::Load();
  // Nothing of this input stays for the next: a file that was no list is kept aside.
  const QString keptAside = ServerBookmark::DamagedFile();
  if (!keptAside.isEmpty()) QFile::remove(keptAside);
  QList<ServerBookmark> read;
  for (const auto& bookmark : ServerBookmark::bookmarks()) read << *bookmark;
  ServerBookmark::Sync();
  ServerBookmark::Load();
  const auto& again = ServerBookmark::bookmarks();
  if (again.size() != read.size()) std::abort();
  for (qsizetype i = 0; i < read.size(); ++i)
    if (!read[i].Password.isEmpty() && again[i]->Password != read[i].Password) std::abort();
  QFile::remove(file);
  ServerBookmark::bookmarks().clear();
}

// The list as the server sends it, enciphered in a reply; a short limit, so that refusals are
// reached with inputs of a fuzzer's size.
void readColourList(const QByteArray& text) {
  T7NServerSocket::Settings settings = T7NServerSocket::settings();
  settings.colourListLimit = 64;
  T7NServerSocket::setSettings(settings);
  const QJsonObject reply{{"result", "ok"},
                          {"list", T7NPrivacy::Encrypt(QString::fromUtf8(text), settings.colorListKey)}};
  const T7NServerSocket::ColourList list = T7NServerSocket::ReadColourList(reply, QStringLiteral("Fuzzed"));
  if (list.colours.size() > settings.colourListLimit || (!list.refusal.isEmpty() && !list.colours.isEmpty()))
    std::abort();
  // The input as the reply itself, its list as the server might have enciphered it or not.
  T7NServerSocket::ReadColourList(QJsonDocument::fromJson(text).object(), QStringLiteral("Fuzzed"));
}

}  // namespace

ORVEL_FUZZ_TARGET(LibraryServer) {
  FuzzInput::startColourScience();
  const QByteArray text = FuzzInput::bytes(data, size);
  readBookmarks(text);
  readColourList(text);
}
