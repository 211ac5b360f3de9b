/*
 * Defines the graphs' picture getters through a macro and turns an icon into a plain image.
 */
#include "graphs/GraphPictures.h"

#include "platform/Pictures.h"

ORVEL_KEPT_PICTURE(SpectralBackground, false)
ORVEL_KEPT_PICTURE(abgradient, false)
ORVEL_KEPT_PICTURE(abgradientScreened, false)
ORVEL_KEPT_PICTURE(graph_gradient, false)
ORVEL_KEPT_PICTURE(densitydepass, false)
ORVEL_KEPT_PICTURE(densitydecorrect, false)
ORVEL_KEPT_PICTURE(densitydereject, false)

namespace GraphPictures {

QImage fullSize(const QIcon& picture) {
  const QList<QSize> sizes = picture.availableSizes();
  if (sizes.isEmpty()) return {};
  // The ratio of 1.0 keeps the listed pixel size whatever the screen's scaling.
  return picture.pixmap(sizes.first(), 1.0).toImage();
}

}  // namespace GraphPictures
