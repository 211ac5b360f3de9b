#include "services/ServerBookmark.h"

QList<ServerBookmark>& ServerBookmark::Bookmarks() {
  static QList<ServerBookmark> bookmarks;
  return bookmarks;
}

void ServerBookmark::Load() { Bookmarks().clear(); }
