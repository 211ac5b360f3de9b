#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "io/AdobeColorBlock.h"
#include "io/ImportReport.h"

// An Adobe swatch file in memory: read from a swatch exchange file (ASE, "ASEF") or a colour
// swatch file (ACO, by its extension), or filled with Lab colours and saved.
class AdobeColor {
public:
  using AdobeFormats = ::AdobeFormats;

  AdobeColor() = default;
  // Reads the file's colours; what could not be read is in `report`. Never raises.
  AdobeColor(const QByteArray& bytes, const QString& fileName);

  qint64 LabCount() const { return ColorBlocks.size(); }
  // The file in the given form: every block of `ColorBlocks` as a Lab colour. An
  // UnsupportedOperationException, before anything is written, when a name or the number of
  // colours does not fit the form's fields.
  QByteArray bytes(AdobeFormats format) const;
  // Replaces the file at `path` only once the new one is completely written; an IOException
  // when it cannot be, an UnsupportedOperationException as for bytes().
  void Save(const QString& path, AdobeFormats format) const;

  QList<AdobeColorBlock> ColorBlocks;  // read: the Lab colours; saved: every colour
  QList<AdobeColorBlock> unused;       // read: the colours of other models
  bool valid = false;                  // the whole file was read
  int version = 1;
  ImportReport report;

private:
  void readExchangeFile(QDataStream& stream);
  void readSwatchFile(QDataStream& stream);
  // Reads up to `count` colours; false when the data ended inside one.
  bool readSwatchSection(QDataStream& stream, int count, int sectionVersion);
  void take(const AdobeColorBlock& block, qint64 number);
  void requireFields(AdobeFormats format) const;
};
