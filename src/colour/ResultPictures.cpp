/*
 * Defines the picture functions, one macro line each. The second argument is false only for
 * colorbargreenpassx1, the picture that has the plain file alone, so a picture added here needs
 * the right flag and a declaration in the header.
 */
#include "colour/ResultPictures.h"

#include "platform/Pictures.h"

ORVEL_KEPT_PICTURE(colorbargreenpasslx1, true)
ORVEL_KEPT_PICTURE(colorbarambernodirectionlx1, true)
ORVEL_KEPT_PICTURE(colorbarredXlx1, true)
ORVEL_KEPT_PICTURE(colorbargreenpassx1, false)
ORVEL_KEPT_PICTURE(colorbarambernodirectiondx1, true)
ORVEL_KEPT_PICTURE(colorbarredXx1, true)
ORVEL_KEPT_PICTURE(colorbargreenarrowlx1, true)
ORVEL_KEPT_PICTURE(colorbaramberarrowlx1, true)
ORVEL_KEPT_PICTURE(colorbargreenarrowx1, true)
ORVEL_KEPT_PICTURE(colorbaramberarrowx1, true)
ORVEL_KEPT_PICTURE(colorbargreenarrowdownlx1, true)
ORVEL_KEPT_PICTURE(colorbaramberarrowdownlx1, true)
ORVEL_KEPT_PICTURE(colorbarredXldown1x, true)
ORVEL_KEPT_PICTURE(colorbargreenarrowdownx1, true)
ORVEL_KEPT_PICTURE(colorbaramberarrowdownx1, true)
ORVEL_KEPT_PICTURE(colorbarredXddown1x, true)
