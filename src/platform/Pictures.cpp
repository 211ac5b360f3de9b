#include "platform/Pictures.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include "platform/Folders.h"

namespace Pictures {

QIcon fromResources(const QString& name, bool withRenditions) {
  const QDir resources(Folders::resources());
  QIcon picture;
  const int renditions = withRenditions ? 3 : 1;
  for (int scale = 1; scale <= renditions; ++scale) {
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
    const QImage image(resources.filePath(name + suffix + QStringLiteral(".png")));
    if (image.isNull()) {
      if (scale == 1) return {};
      continue;  // a missing higher rendition is left out
    }
    QPixmap rendition = QPixmap::fromImage(image);
    rendition.setDevicePixelRatio(scale);
    picture.addPixmap(rendition);
  }
  return picture;
}

QIcon kept(QIcon& slot, const QString& name, bool withRenditions) {
  if (slot.isNull()) slot = fromResources(name, withRenditions);
  return slot;
}

}  // namespace Pictures
