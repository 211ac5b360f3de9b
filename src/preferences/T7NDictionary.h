#pragma once

#include <QString>
#include <QVariantMap>

// A dictionary of named settings that loads itself from one file and saves itself back to it:
// one compact JSON object passed through the cipher routine under SolutionKey (an empty key
// keeps the file plain JSON). The ordinary dictionary operations are those of QVariantMap;
// the typed ones below read with the default of their kind and convert what they find.
//
// A file that exists but cannot be read, deciphered or parsed does not stop the program: the
// dictionary starts empty and the file is kept aside under another name (wasDamaged() tells
// the caller, which decides what to show the user). Not safe for use from several threads.
class T7NDictionary : public QVariantMap {
public:
  T7NDictionary() = default;
  explicit T7NDictionary(const QString& key) : mSolutionKey(key) {}
  T7NDictionary(const QString& file, const QString& key);

  const QString& location() const { return mLocation; }  // empty: no file
  const QString& SolutionKey() const { return mSolutionKey; }

  bool BooleanValue(const QString& key) const;
  void BooleanValue(const QString& key, bool value);
  double DoubleValue(const QString& key) const;
  void DoubleValue(const QString& key, double value);
  qint64 integerValue(const QString& key) const;
  void IntegerValue(const QString& key, qint64 value);
  QString StringValue(const QString& key) const;
  void StringValue(const QString& key, const QString& value);

  // Writes the whole dictionary to location, replacing the file. False without a location or
  // when the file could not be written; nothing is raised and the entries stay as they are, and
  // the content is written once the disk takes it (PendingFiles).
  bool save();
  // With asExport clear the file becomes the location (empty leaves none) before saving; with
  // it set the dictionary is written to that file and keeps its location.
  bool save(const QString& file, bool asExport);
  bool Export(const QString& file) { return save(file, true); }

  // Set when the file existed but could not be used. damagedFile() is where it was kept aside;
  // when it could not be moved it stays in place, and the dictionary takes no location so
  // that it never writes over it. damageReason() says what was wrong, for the log.
  bool wasDamaged() const { return !mDamageReason.isEmpty(); }
  const QString& damagedFile() const { return mDamagedFile; }
  const QString& damageReason() const { return mDamageReason; }
  // Set when the file existed but held nothing but white space; it reads as an empty dictionary.
  bool wasBlank() const { return mBlank; }

private:
  QByteArray json() const;
  void keepDamagedFileAside(const QString& reason);

  QString mLocation;
  QString mSolutionKey;
  QString mDamagedFile;
  QString mDamageReason;
  bool mBlank = false;
};
