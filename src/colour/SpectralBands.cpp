/*
 * Fills one shared list with unit spectra, which the public getter hands out by reference for
 * reading only.
 */
#include "colour/SpectralBands.h"

#include "colour/cmSpectral.h"

namespace T7NCM {

namespace {
constexpr int kBands = 36;  // 380 to 730 nm in 10 nm steps

QList<std::shared_ptr<cmSpectral>>& bands() {
  static QList<std::shared_ptr<cmSpectral>> list;
  return list;
}
}  // namespace

void initSpectralBands() {
  // Emptied first, so that a second run replaces the bands instead of doubling them.
  bands().clear();
  for (int band = 0; band < kBands; ++band) {
    QList<double> reflectances(kBands, 0.0);
    reflectances[band] = 1.0;
    bands().append(std::make_shared<cmSpectral>(reflectances, QStringLiteral("M0")));
  }
}

const QList<std::shared_ptr<cmSpectral>>& SpectralBands() { return bands(); }

}  // namespace T7NCM
