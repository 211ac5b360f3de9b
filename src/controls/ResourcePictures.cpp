/*
 * Defines the picture accessors that the header declares, one macro line each, leaving the loading
 * and keeping to platform/Pictures.h.
 */
#include "controls/ResourcePictures.h"

#include "platform/Pictures.h"

// The names must match the header's declarations exactly: an accessor declared there without its
// line here fails to link as soon as something calls it.
ORVEL_KEPT_PICTURE(icon_device_black_15x, false)
ORVEL_KEPT_PICTURE(icon_device_white_15x, false)
ORVEL_KEPT_PICTURE(icon_devicecalibration_black5x, false)
ORVEL_KEPT_PICTURE(icon_devicenotconnected_black5x, false)
ORVEL_KEPT_PICTURE(icon_devicenotconnected_white5x, false)
ORVEL_KEPT_PICTURE(icon_device_working_black, false)
ORVEL_KEPT_PICTURE(icon_device_working_white, false)
ORVEL_KEPT_PICTURE(account_black, false)
ORVEL_KEPT_PICTURE(account_white, false)
ORVEL_KEPT_PICTURE(book_black, false)
ORVEL_KEPT_PICTURE(book_white, false)
ORVEL_KEPT_PICTURE(abAxisFromTop, false)
ORVEL_KEPT_PICTURE(abAxisFromBottom, false)
ORVEL_KEPT_PICTURE(aStarImage, false)
ORVEL_KEPT_PICTURE(NegativeAStar, false)
ORVEL_KEPT_PICTURE(BStar, false)
ORVEL_KEPT_PICTURE(NegativeBStar, false)
ORVEL_KEPT_PICTURE(VexoBrand, true)
ORVEL_KEPT_PICTURE(xriteinc, true)
ORVEL_KEPT_PICTURE(konicaminolta, true)
