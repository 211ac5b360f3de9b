/*
 * Asks the instrument families in a fixed order whether one needs calibrating, and opens that
 * family's window. A connected VEXO instrument settles the answer alone: when it is not due, the
 * MYIRO and the i1Pro are not asked.
 */
#include "instrument_windows/DueCalibration.h"

#include "instruments/MYIRO.h"
#include "instruments/VEXODriver.h"
#include "instruments/i1Pro.h"
#include "instrument_windows/CalibrationWindow.h"
#include "instrument_windows/CalibrationWindowI1Pro.h"
#include "instrument_windows/CalibrationWindowMYIRO.h"

bool openCalibrationWhenDue() {
  if (VEXO::isConnected()) {
    if (!VEXO::DeviceCalibrationDue()) return false;
    CalibrationWindow::setTheText({});
    CalibrationWindow::Start();
    return true;
  }
  if (const auto myiro = MYIRO::CurrentMYIRO(); myiro && !myiro->Calibrated) {
    CalibrationWindowMYIRO::calibrate();
    return true;
  }
  if (const auto i1 = i1Pro::i1(); i1 && !i1->Calibrated()) {
    CalibrationWindowI1Pro::doCalibration();
    return true;
  }
  return false;
}
