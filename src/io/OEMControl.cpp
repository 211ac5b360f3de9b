/*
 * Supplies the program's title as a fixed string, the same at every call.
 */
#include "io/OEMControl.h"

namespace OEMControl {

QString GetAppTitle() { return QStringLiteral("Vexo Orvel 2"); }

}  // namespace OEMControl
