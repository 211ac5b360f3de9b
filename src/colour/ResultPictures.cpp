#include "colour/ResultPictures.h"

#include "platform/Pictures.h"

#define RESULT_PICTURE(name, withRenditions)                            \
  QIcon name() {                                                        \
    static QIcon slot;                                                  \
    return Pictures::kept(slot, QStringLiteral(#name), withRenditions); \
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
