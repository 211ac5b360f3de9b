/*
 * Tells which connected instrument counts and sets up a strip reader for the next reading.
 * GetConnectedDeviceType returns the first match in a fixed order and the other functions build on
 * its answer, so a VEXO connection is considered before any other instrument.
 */
#include "instruments/T7NDeviceQueries.h"

#include "instruments/ExactFamily.h"
#include "instruments/MYIRO.h"
#include "instruments/VEXODriver.h"
#include "instruments/i1Pro.h"
#include "model/StripReference.h"

namespace T7NDevice {

VEXO::DeviceType GetConnectedDeviceType() {
  if (VEXO::isConnected()) return VEXO::GetDeviceType();
  if (const std::shared_ptr<i1Pro> i1 = i1Pro::i1(); i1 && i1->Connected()) return VEXO::DeviceType::i1Pro3;
  if (eXact2::currentExact()) return VEXO::DeviceType::eXact2;
  if (eXact::currentExact()) return VEXO::DeviceType::eXact;
  // A MYIRO that is still connecting already counts here; HasStripReader therefore also asks
  // whether it is connected.
  if (MYIRO::CurrentMYIRO()) return VEXO::DeviceType::MYIRO1;
  return VEXO::DeviceType::Unknown;
}

bool HasStripReader() {
  switch (GetConnectedDeviceType()) {
    case VEXO::DeviceType::i1Pro3: return i1Pro::IsI1ProConnected();
    case VEXO::DeviceType::MYIRO1: return MYIRO::IsMYIROConnected();
    default: return false;
  }
}

bool SetStripReaderConfiguration(const std::shared_ptr<const StripReference>& reference) {
  // With no strip reader there is nothing to set up, which counts as success.
  if (!HasStripReader()) return true;
  switch (GetConnectedDeviceType()) {
    case VEXO::DeviceType::i1Pro3: {
      if (!i1Pro::Hasi1Pro()) return false;
      const std::shared_ptr<i1Pro> i1 = i1Pro::i1();
      if (!reference) {
        if (i1->GetMode() != QLatin1String("ReflectanceSpot")) i1->SetMode(QStringLiteral("ReflectanceSpot"));
        return true;
      }
      // Both mode and row length must match to skip the change: going from 21 patches to 24 sets
      // the scan mode again.
      if (i1->GetMode() == QLatin1String("ReflectanceScan") && i1->PatchesPerRow == reference->SelectedRowPatchCount)
        return true;
      i1->SetMode(QStringLiteral("ReflectanceScan"));  // a refusal shows when the scan is read
      i1->PatchesPerRow = reference->SelectedRowPatchCount;
      return true;
    }
    case VEXO::DeviceType::MYIRO1:
      if (!MYIRO::IsMYIROConnected()) return false;
      return MYIRO::CurrentMYIRO()->SetMeasureCondition(reference ? reference->PatchesPerRow : 0);
    default: return true;
  }
}

}  // namespace T7NDevice
