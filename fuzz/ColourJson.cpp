// The JSON forms of colour values, as they arrive in colour-bar, job and library records.
#include <QJsonDocument>
#include <QJsonObject>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/ColourJson.h"
#include "colour/DensityDE.h"
#include "colour/cmDensity.h"
#include "colour/cmSpectral.h"
#include "fuzz/ColourScience.h"
#include "fuzz/FuzzTarget.h"

namespace {

// What a reader leaves is used the way a record is used next: written back and shown.
void use(const std::shared_ptr<CMColor>& colour) {
  if (!colour) return;
  colour->toRoundedString(2, QStringLiteral(" "));
  colour->CreationDateText();
}

}  // namespace

ORVEL_FUZZ_TARGET(ColourJson) {
  FuzzInput::startColourScience();
  const QJsonObject record = QJsonDocument::fromJson(FuzzInput::bytes(data, size)).object();

  for (auto member = record.begin(); member != record.end(); ++member) {
    try {
      ColourJson::text(record, member.key());
      ColourJson::number(record, member.key(), 0);
      ColourJson::integer(record, member.key(), 0);
      ColourJson::boolean(record, member.key(), false);
      ColourJson::object(record, member.key());
    } catch (const std::exception&) {
    }
  }

  // The class-level readers never raise.
  if (const auto lab = CMLab::fromJSON(&record, QStringLiteral("lab"))) {
    use(lab);
    lab->toJson();
  }
  if (const auto cmyk = CMCMYK::fromJSON(&record, QStringLiteral("cmyk"))) {
    use(cmyk);
    cmyk->toJSON();
    cmyk->memoryBlockValue();
  }
  if (const auto density = cmDensity::fromJSON(&record, QStringLiteral("density"))) {
    use(density);
    density->toJSON();
  }
  if (const auto optimization = DensityDE::fromJSON(&record, QStringLiteral("optimization"))) {
    optimization->toJSON();
    optimization->canImprove();
  }
  if (const auto spectral = cmSpectral::fromJSON(&record, QStringLiteral("spectral"))) {
    use(spectral);
    spectral->toJson();
    try {
      spectral->ToLab();
    } catch (const std::exception&) {
    }
  }
}
