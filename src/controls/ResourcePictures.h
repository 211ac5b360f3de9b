#pragma once

#include <QIcon>

// The shipped pictures of the main window, the LCh graph, the 3D visualiser and the connection
// window (the other graphs draw GraphPictures). Each is loaded from the resources folder on first
// use and kept for the rest of the run; null when its file could not be read (the next call
// tries again). Light and dark variants are separate pictures: the caller picks one by the
// appearance.

// The main window's instrument-status, account and help icons.
QIcon icon_device_black_15x();
QIcon icon_device_white_15x();
QIcon icon_devicecalibration_black5x();
QIcon icon_devicenotconnected_black5x();
QIcon icon_devicenotconnected_white5x();
QIcon icon_device_working_black();
QIcon icon_device_working_white();
QIcon account_black();
QIcon account_white();
QIcon book_black();
QIcon book_white();

// Planes of the 3D visualiser's axes.
QIcon abAxisFromTop();
QIcon abAxisFromBottom();
QIcon aStarImage();
QIcon NegativeAStar();
QIcon BStar();
QIcon NegativeBStar();

// Makers' marks of the connection window.
QIcon VexoBrand();
QIcon xriteinc();
QIcon konicaminolta();
