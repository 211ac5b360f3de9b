#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class CMColor;

// The libraries of the stand-in colour-library server: one library file each in the data
// folder, listed with their names in "libraries.json" there, so that a later start finds them
// again. Names are compared without regard to letter case.
class LibraryServerShelf {
public:
  explicit LibraryServerShelf(const QString& folder);

  QStringList names() const;
  bool contains(const QString& name) const;
  // False for a name that is taken or a file that cannot be made.
  bool create(const QString& name);
  bool rename(const QString& from, const QString& to);
  bool remove(const QString& name);
  // Stores an uploaded library file under the name; false when the bytes are no library file.
  bool put(const QString& name, const QByteArray& file);
  std::optional<QByteArray> file(const QString& name) const;
  QList<std::shared_ptr<CMColor>> colours(const QString& name) const;
  // Each answers how many of the colours it could not add or delete.
  int addColours(const QString& name, const QList<std::shared_ptr<CMColor>>& colours);
  int deleteColours(const QString& name, const QStringList& colourNames);

private:
  struct Entry {
    QString name;
    QString file;  // within the folder
  };
  qsizetype indexOf(const QString& name) const;  // -1 for none
  const Entry* find(const QString& name) const;
  QString pathOf(const Entry& entry) const;
  void saveIndex() const;

  QString mFolder;
  QList<Entry> mEntries;
};
