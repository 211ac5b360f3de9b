#pragma once

#include <QWidget>

class cmSpectralSet;

// The library lookup of the tools panel (first page): the library colours nearest a reading.
class LibraryLookupControl : public QWidget {
  Q_OBJECT
public:
  explicit LibraryLookupControl(QWidget* parent = nullptr);

  // A reading the tools panel received while this tool is on show.
  void SetMeasurement(const cmSpectralSet& measurement);
};
