#pragma once

#include <QByteArray>
#include <QString>

// A chart's measurement export as a spectrophotometer's software writes it to a workbook: one
// sheet, a header row, then one row per patch with its identifier and name (shared texts), its
// CMYK values, and for each measurement condition its XYZ and Lab values and its spectrum from
// 380 nm to 730 nm. Every cell holds a value, so each one is kept when the workbook is read.
struct ChartWorkbook {
  int patches = 1617;
  int conditions = 1;  // 1: M0 alone; 3: M0, M1 and M2
  int stepNm = 10;     // 10 or 5

  int bands() const { return (730 - 380) / stepNm + 1; }
  int columns() const { return 6 + conditions * (6 + bands()); }
  // What the reader counts against its cell limit: the sheet, every cell, every row, every
  // shared text (the header's names and each patch's identifier and name), and the five elements
  // of the workbook part and its relationships, two each.
  qint64 counted() const {
    const qint64 rows = patches + 1;
    return 1 + rows * columns() + rows + columns() + 2LL * patches + 10;
  }

  // Writes the package to `path`.
  void write(const QString& path) const;
};
