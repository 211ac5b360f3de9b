// A patch record of a colour bar or job, read as a template patch and as a measured one.
#include <QJsonDocument>
#include <QJsonObject>

#include "fuzz/ColourScience.h"
#include "fuzz/FuzzTarget.h"
#include "model/ColorBarPatchDefinition.h"

ORVEL_FUZZ_TARGET(PatchDefinition) {
  FuzzInput::startColourScience();
  const QJsonObject record = QJsonDocument::fromJson(FuzzInput::bytes(data, size)).object();
  for (const bool frozen : {false, true}) {
    try {
      const ColorBarPatchDefinition patch(&record, frozen);
      patch.toJson(true);
      patch.toJson(false);
    } catch (const std::exception&) {
    }
  }
}
