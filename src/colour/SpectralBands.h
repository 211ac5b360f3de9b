#pragma once

#include <QList>
#include <memory>

class cmSpectral;

namespace T7NCM {

// The 36 single-band spectra that colour the spectral displays: band i reflects fully from
// 380 + 10 i nm and nothing elsewhere. Empty until initSpectralBands has run.
void initSpectralBands();
const QList<std::shared_ptr<cmSpectral>>& SpectralBands();

}  // namespace T7NCM
