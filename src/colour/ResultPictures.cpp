#include "colour/ResultPictures.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include "platform/Folders.h"

namespace {

// One picture from its renditions at display scale 1, 2 and 3, as many as are listed. No
// picture when the plain file cannot be read; a missing higher rendition is left out.
QIcon openPicturesFromResources(const QStringList& files) {
  const QDir resources(Folders::resources());
  QIcon picture;
  for (int scale = 1; scale <= files.size(); ++scale) {
    const QImage image(resources.filePath(files[scale - 1]));
    if (image.isNull()) {
      if (scale == 1) return {};
      continue;
    }
    QPixmap rendition = QPixmap::fromImage(image);
    rendition.setDevicePixelRatio(scale);
    picture.addPixmap(rendition);
  }
  return picture;
}

QIcon kept(QIcon& slot, const QString& name, bool withRenditions) {
  if (slot.isNull()) {
    QStringList files{name + QStringLiteral(".png")};
    if (withRenditions) files << name + QStringLiteral("@2x.png") << name + QStringLiteral("@3x.png");
    slot = openPicturesFromResources(files);
  }
  return slot;
}

}  // namespace

#define RESULT_PICTURE(name, withRenditions)                    \
  QIcon name() {                                                \
    static QIcon slot;                                          \
    return kept(slot, QStringLiteral(#name), withRenditions);  \
  }

RESULT_PICTURE(colorbargreenpasslx1, true)
RESULT_PICTURE(colorbarambernodirectionlx1, true)
RESULT_PICTURE(colorbarredXlx1, true)
RESULT_PICTURE(colorbargreenpassx1, false)
RESULT_PICTURE(colorbarambernodirectiondx1, true)
RESULT_PICTURE(colorbarredXx1, true)
RESULT_PICTURE(colorbargreenarrowlx1, true)
RESULT_PICTURE(colorbaramberarrowlx1, true)
RESULT_PICTURE(colorbargreenarrowx1, true)
RESULT_PICTURE(colorbaramberarrowx1, true)
RESULT_PICTURE(colorbargreenarrowdownlx1, true)
RESULT_PICTURE(colorbaramberarrowdownlx1, true)
RESULT_PICTURE(colorbarredXldown1x, true)
RESULT_PICTURE(colorbargreenarrowdownx1, true)
RESULT_PICTURE(colorbaramberarrowdownx1, true)
RESULT_PICTURE(colorbarredXddown1x, true)
