#pragma once

#include <QList>
#include <QString>

// A saved colour-library server: its name and address.
class ServerBookmark {
public:
  QString Name;
  QString Address;

  // Reads the saved servers of the application data folder into the shared list. None are
  // saved yet, so the list is empty; nothing reaches the caller.
  static void Load();
  static QList<ServerBookmark>& Bookmarks();
};
