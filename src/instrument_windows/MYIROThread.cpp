#include "instrument_windows/MYIROThread.h"

#include <QDebug>

#include "platform/Errors.h"

void MYIROThread::run() {
  QList<MYIROPortInfo> found;
  try {
    // Asked to repeat once when the library counts more ports the second time.
    found = MYIRO::GetDevicePortList(true);
  } catch (const RuntimeException& error) {
    qWarning().noquote() << "The Konica Minolta ports could not be listed:" << error.message();
  }
  emit UserInterfaceUpdate(found);
}
