#pragma once

// Opens the calibration window of the connected instrument's family when that instrument must be
// calibrated before it measures; true when one was opened, and the press that asked for a
// measurement then takes none. The maker's instruments are asked whether a field calibration is
// due (the tile text starts empty), a MYIRO-1 and an i1Pro whether they are calibrated; the
// eXact family calibrates on the instrument and is not asked.
bool openCalibrationWhenDue();
