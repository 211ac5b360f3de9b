// How a patch is shown, reported and recognised: type words, density and tolerance texts,
// screen colours, and the matching key that finds the same patch in other bars and jobs.

#include <QMutex>
#include <QSet>
#include <QStringList>
#include <cmath>
#include <exception>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmDensity.h"
#include "colour/cmSpectral.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/NumberFormat.h"
#include "platform/ProcessState.h"
#include "platform/T7NExtensions.h"
#include "texts/Translations.h"

QString ColorBarPatchDefinition::PatchTypeToString(PatchTypes type) {
  switch (type) {
    case PatchTypes::Substrate: return Translations::kSubstrate();
    case PatchTypes::Spot: return Translations::kSpot();
    case PatchTypes::Primary: return Translations::kPrimary();
    case PatchTypes::Black: return Translations::kBlack();
    case PatchTypes::Overprint: return Translations::kOverprint();
    case PatchTypes::Gray: return Translations::kGray();
    case PatchTypes::CMYK: return Translations::kCMYK();
    default: return Translations::kUnspecified();
  }
}

QString ColorBarPatchDefinition::GetMeasuredDensityString() const {
  if (!measured()) return {};

  QString channel;
  if (const auto reference = GetReferenceDensity()) {
    channel = reference->Channel;
  } else if (ProcessValue && ProcessValue->chanelsUsed() == 1 && ProcessValue->TAC() == 100) {
    if (ProcessValue->Cyan() == 100) channel = QStringLiteral("C");
    else if (ProcessValue->Magenta() == 100) channel = QStringLiteral("M");
    else if (ProcessValue->Yellow() == 100) channel = QStringLiteral("Y");
    else if (ProcessValue->Black() == 100) channel = QStringLiteral("V");
  }
  if (channel.isEmpty() || !mSampleValue) return {};

  // Always Status T, whatever the patch's own density status: the figure printers compare.
  const auto densities = mSampleValue->getDensity(QStringLiteral("T"));
  if (!densities) return {};
  const double density = densities->Density(channel);
  if (!std::isfinite(density) || density == 0 || density == T7NCM::kNoValue) return {};
  return channel + QLatin1Char(' ') + NumberFormat::format(T7NCM::roundTo(density, 100), QStringLiteral("##0.00"));
}

QString ColorBarPatchDefinition::PrintToleranceString() const {
  const T7NCM::ToleranceSet& set = requiredTolerances();
  const QString comma = QStringLiteral(",");
  const auto oneDecimal = [](double value) {
    return NumberFormat::format(T7NCM::roundTo(value, 10), QStringLiteral("##0.0"));
  };

  QStringList pieces;
  if (!isTint()) {
    pieces << T7NCM::DeltaETypeToString(set.DeltaEType) << QStringLiteral("≤") + oneDecimal(getTolerance());
  }
  if (PatchType == PatchTypes::Gray || PatchType == PatchTypes::Black) {
    if (!pieces.isEmpty()) pieces << comma;
    pieces << (PatchType == PatchTypes::Gray ? QStringLiteral("w∆L/CH") : QStringLiteral("w∆L"));
    pieces << QStringLiteral("≤") << oneDecimal(set.ToleranceGrayMax);
  }
  if (!pieces.isEmpty()) pieces << comma;
  pieces << set.defaultIll + QLatin1Char('/') + set.DefaultObs + QStringLiteral(", ") +
                T7NCM::MeasurementModeToString(set.defaultMCondition);
  return pieces.join(QLatin1Char(' ')).replace(QStringLiteral(" ,"), comma);
}

QColor ColorBarPatchDefinition::toRGB(PatchValueTypes value, RGBTypes kind) const {
  const QColor black(0, 0, 0);
  try {
    std::shared_ptr<CMLab> lab;
    if (value == PatchValueTypes::Reference) lab = ReferenceLab();
    else if (value == PatchValueTypes::Sample && mSampleValue) lab = mSampleValue->ToLab();
    if (!lab) return kind == RGBTypes::Display ? QColor(255, 255, 255) : black;
    if (kind == RGBTypes::Contrast) return lab->Contrastcolor();
    return T7NCM::ScreenSimulation(lab);
  } catch (const std::exception&) {
    return black;
  }
}

namespace {

// One text per distinct key for the whole process: the patches of every job of a bar hold the
// same few texts rather than a copy each, and a walk over many jobs can tell keys apart by the
// text they hold without reading it. Sharing changes no key, so the set may be emptied at any
// time; it is once it holds more keys than any run of bars needs.
constexpr qsizetype kMostSharedKeys = 1 << 16;
QMutex gSharedKeysMutex;
QSet<QString> gSharedKeys;

QString sharedKey(const QString& key) {
  if (key.isEmpty()) return key;
  QMutexLocker lock(&gSharedKeysMutex);
  const auto found = gSharedKeys.constFind(key);
  if (found != gSharedKeys.constEnd()) return *found;
  if (gSharedKeys.size() >= kMostSharedKeys) gSharedKeys.clear();
  // A copy of its own: a key given over a buffer it does not own would outlive that buffer here.
  return *gSharedKeys.insert(QString(key.constData(), key.size()));
}

const ProcessState::OnReset kResetWithTheProcess([] {
  QMutexLocker lock(&gSharedKeysMutex);
  gSharedKeys.clear();
});

}  // namespace

QString ColorBarPatchDefinition::generalized() const { return generalizedKey(); }

const QString& ColorBarPatchDefinition::generalizedKey() const {
  if (mgeneralized.isEmpty()) mgeneralized = sharedKey(buildGeneralized());
  return mgeneralized;
}

void ColorBarPatchDefinition::setGeneralized(const QString& key) { mgeneralized = sharedKey(key); }

QString ColorBarPatchDefinition::buildGeneralized() const {
  QStringList tokens{QString::number(PatchTypeToInteger(PatchType))};
  if (PatchType == PatchTypes::Substrate) {
    tokens << QStringLiteral("sub");
    if (!hasReference()) tokens << QStringLiteral("x");
  }
  if (ProcessValue) {
    tokens << QStringLiteral("cmyk")
           << T7NExtensions::doubleArrayToString(ProcessValue->GetCoordinates()).replace(QLatin1Char(' '), QLatin1Char('_'));
  } else if (const auto reference = ReferenceLab()) {
    tokens << QStringLiteral("lab") << reference->Illuminant() << reference->Observer() << reference->MeasurementMode
           << reference->ToString(QStringLiteral("###"), QStringLiteral("_"));
  } else {
    tokens << QStringLiteral("x");
  }
  return tokens.join(QLatin1Char(' '));
}
