/*
 * Builds icons from image files and shares them through one mutex-guarded table, filling a missing
 * entry while the lock is held.
 */
#include "platform/Pictures.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <mutex>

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
    // A 64-pixel image at scale 2 counts as 32 wide: a sharper form of the picture, not a larger
    // one.
    rendition.setDevicePixelRatio(scale);
    picture.addPixmap(rendition);
  }
  return picture;
}

QIcon kept(const QString& name, bool withRenditions) {
  static struct {
    std::mutex mutex;
    QHash<QString, QIcon> pictures;
  } cache;
  std::lock_guard guard(cache.mutex);
  // A new name gets a null icon here, so a failed load stays null; the first that succeeds settles
  // the renditions.
  QIcon& picture = cache.pictures[name];
  if (picture.isNull()) picture = fromResources(name, withRenditions);
  return picture;
}

}  // namespace Pictures
