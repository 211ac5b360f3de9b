#pragma once

#include <QWidget>

class cmSpectralSet;

// The CMYK calculator of the tools panel (second page): a reading or typed Lab value turned into
// CMYK through a press profile.
class CMYKLookupControl : public QWidget {
  Q_OBJECT
public:
  explicit CMYKLookupControl(QWidget* parent = nullptr);

  // A reading the tools panel received while this tool is on show.
  void SetMeasurement(const cmSpectralSet& measurement);
};
