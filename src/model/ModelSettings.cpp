#include "model/ModelSettings.h"

#include <QMutex>
#include <QMutexLocker>

#include "platform/ProcessState.h"

namespace ModelSettings {
namespace {

const QString kDefaultColorBarPassword = QStringLiteral("KWD,_7461!_RF~5230");
const QString kDefaultJobPassword = QStringLiteral("KWD,_7461!_cas~5230");

// The portal's worker thread may read while the user-interface thread changes a setting.
QMutex gMutex;
QString gColorBarPassword = kDefaultColorBarPassword;
QString gJobPassword = kDefaultJobPassword;

QString read(const QString& value) {
  QMutexLocker lock(&gMutex);
  return value;
}

void write(QString& value, const QString& password) {
  QMutexLocker lock(&gMutex);
  value = password;
}

}  // namespace

QString colorBarFilePassword() { return read(gColorBarPassword); }
void setColorBarFilePassword(const QString& password) { write(gColorBarPassword, password); }

QString jobFilePassword() { return read(gJobPassword); }
void setJobFilePassword(const QString& password) { write(gJobPassword, password); }

void reset() {
  QMutexLocker lock(&gMutex);
  gColorBarPassword = kDefaultColorBarPassword;
  gJobPassword = kDefaultJobPassword;
}
const ProcessState::OnReset kResetWithTheProcess(&reset);

}  // namespace ModelSettings
