#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "io/ImportReport.h"
#include "io/BandPlacement.h"

class CMColor;
class CMLab;
class cmSpectral;

// One CGATS measurement data file (keyword lines, a data format naming the columns, a data
// block of one sample per line), read whole while the reader is constructed. Lab values,
// spectra and device values are read from their own columns; the lists hold one entry per
// data line that was read, so entry i of each belongs to the same sample. A data line that
// cannot be read is left out of every list and named in `report`.
class CGATSReader {
public:
  CGATSReader(const QByteArray& bytes, const QString& fileName);

  // Doubled quotes become single, then the quotes at either end go. Not trimmed.
  static QString CleanQuotes(const QString& text);
  // The first line containing the text (letter case ignored); empty when none does.
  QString GetLineWIthString(const QString& text) const;

  // 0 the spectra, 1 the Lab values, 2 the device values, listed row by row of the file's
  // row layout; without a row length in file order. Any other selector: an empty list.
  QList<std::shared_ptr<CMColor>> GetSortedList(int selector) const;
  // The device value at a row and column counted from 1; none outside the list.
  std::shared_ptr<CMColor> recipeAtPosition(qint64 row, qint64 column) const;
  // Whether some line of the file contains the trimmed text (letter case ignored).
  bool references(const QString& text) const;

  // Reads the lines as a plain list of 24 or 140 Lab triples (b written with its sign
  // reversed) and appends them to `Values`; the 140 are tagged A1 to N10. The answer tells
  // what was read; a list of another length adds nothing.
  ImportReport tryLoadTabDelim();

  QString Name;
  QString MediaType;
  QString Manufacturer;
  QString Originator;
  QString Descriptor;
  qint64 Rows = 0;
  qint64 Columns = 0;
  bool HasLab = false;
  bool hasSpectral = false;
  bool valid = false;
  QList<std::shared_ptr<CMLab>> Values;
  QList<std::shared_ptr<cmSpectral>> ValuesS;
  QList<std::shared_ptr<CMColor>> Recipes;
  QStringList IDS;  // the sample identifier of every data line read
  QString ILLUMINATION_NAME = QStringLiteral("NA");
  QString OBSERVER_ANGLE = QStringLiteral("2");
  QString MeasurementCondition = QStringLiteral("M0");
  QString INSTRUMENTATION = QStringLiteral("NA");
  QString InstrumentSerialNumber = QStringLiteral("NA");
  // Data lines found and read, and why the others were not.
  ImportReport report;

private:
  struct Line {
    QString text;     // unchanged, not trimmed
    qint64 number;    // in the file, counted from 1
  };
  struct Keyword {
    QString name;
    QString value;
  };
  // One N-colour channel: its number in the column name, its column and its name.
  struct Channel {
    qint64 number;
    qsizetype column;
    QString name;
  };

  static QStringList cleanLine(const QString& text);
  static QString place(const Line& line);

  void readLines(const QByteArray& bytes);
  void readKeywords();
  std::optional<QString> keyword(const QString& name) const;
  bool readDataFormat();
  qsizetype column(const QString& name) const;
  qsizetype firstColumn(std::initializer_list<const char*> names) const;

  void CheckForLab();
  void checkForSpectral();
  void reportUnknownSpectralColumns();
  void CheckForDevice();
  void CheckForNColor();
  void FindChannelNames();

  void readDataBlock();
  // One data line's colours, appended only when the whole line reads; otherwise the reason.
  QString ProcessLine(const QStringList& fields);
  void lookForDeviceInfo();

  QList<Line> lines;
  QList<Keyword> keywords;            // lines outside the data format and data blocks
  QList<qsizetype> headerLineIndexes;  // those lines' positions in `lines`
  QStringList Header;
  qsizetype id = -1;
  qsizetype labColumns[3] = {-1, -1, -1};
  QString spectralPrefix;
  QList<qsizetype> spectralColumns;
  BandPlacement spectralBands;
  bool HasDevice = false;
  QString ColorSpace;
  QList<qsizetype> deviceColumns;
  QList<Channel> channels;
  QList<std::shared_ptr<CMColor>> inkColors;
};
