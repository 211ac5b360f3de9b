/*
 * Defines one accessor per graph picture, each with its own icon slot that lasts between calls,
 * and turns such an icon into an image.
 */
#include "controls/GraphPictures.h"

#include "platform/Pictures.h"

// The function's name is also the picture's name, so renaming one changes the picture asked for.
#define GRAPH_PICTURE(name)                                    \
  QIcon name() {                                               \
    static QIcon slot;                                         \
    return Pictures::kept(slot, QStringLiteral(#name), false); \
  }

GRAPH_PICTURE(SpectralBackground)
GRAPH_PICTURE(abgradient)
GRAPH_PICTURE(abgradientScreened)
GRAPH_PICTURE(graph_gradient)
GRAPH_PICTURE(densitydepass)
GRAPH_PICTURE(densitydecorrect)
GRAPH_PICTURE(densitydereject)

namespace GraphPictures {

// Takes the first size the icon offers, at ratio 1.0 whatever the screen's; an icon without sizes
// gives a null image.
QImage fullSize(const QIcon& picture) {
  const QList<QSize> sizes = picture.availableSizes();
  if (sizes.isEmpty()) return {};
  return picture.pixmap(sizes.first(), 1.0).toImage();
}

}  // namespace GraphPictures
