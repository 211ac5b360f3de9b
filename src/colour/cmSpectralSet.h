#pragma once

#include <QList>
#include <memory>

class cmSpectral;

// What one reading of an instrument delivers: one spectrum per measurement condition. The set
// holds the driver's spectra themselves, not copies.
class cmSpectralSet {
public:
  // Keeps the spectra in ascending order of their condition ("M0", "M1", "M2").
  // A missing spectrum is a NilObjectException.
  explicit cmSpectralSet(const QList<std::shared_ptr<cmSpectral>>& spectra);
  // Keeps the one spectrum as given, unchecked.
  explicit cmSpectralSet(const std::shared_ptr<cmSpectral>& spectrum);

  // The first spectrum of that condition; none when the set has none.
  std::shared_ptr<cmSpectral> getSpectralValueFor(const QString& measurementMode) const;
  bool hasMCondition(const QString& measurementMode) const;

  bool HardwareDriven = false;  // the instrument itself started the reading
  QList<std::shared_ptr<cmSpectral>> Values;
};
