// A patch-set record, as colour-bar stores, job histories and files hold it.
#include <QJsonDocument>
#include <QJsonObject>

#include "fuzz/ColourScience.h"
#include "fuzz/FuzzTarget.h"
#include "model/PatchSet.h"

ORVEL_FUZZ_TARGET(PatchSetRecord) {
  FuzzInput::startColourScience();
  const QJsonObject record = QJsonDocument::fromJson(FuzzInput::bytes(data, size)).object();
  for (const bool fixed : {false, true}) {
    try {
      PatchSet set(&record, fixed);
      // What a loaded job is used for next: its verdicts and its record written back.
      set.getOveralStatus();
      set.calculateAverageDE();
      set.SpotResult();
      set.toJSON(true, false, true, true);
    } catch (const std::exception&) {
    }
  }
}
