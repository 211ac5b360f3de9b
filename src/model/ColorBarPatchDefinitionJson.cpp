// The patch record: template form (what defines the patch) and measurement form (with the
// sample, the measured substrate and solid and the stored results). Stored results are trusted:
// reading never keeps a freshly computed value in place of a stored one.

#include <cmath>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/ColourJson.h"
#include "colour/DensityDE.h"
#include "colour/T7NCMGrading.h"
#include "colour/cmSpectral.h"
#include "model/CHGraphRoutines.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/JsonWriter.h"

namespace {

namespace Key {
const QString type = QStringLiteral("type");
const QString colorspace = QStringLiteral("colorspace");
const QString patchtype = QStringLiteral("patchtype");
const QString name = QStringLiteral("name");
const QString isbuild = QStringLiteral("isbuild");
const QString tinttype = QStringLiteral("tinttype");
const QString tintvalue = QStringLiteral("tintvalue");
const QString comment = QStringLiteral("comment");
const QString ignore = QStringLiteral("ignore");
const QString processlab = QStringLiteral("processlab");
const QString processvalue = QStringLiteral("processvalue");
const QString referencevalue = QStringLiteral("referencevalue");
const QString simulatedreference = QStringLiteral("simulatedreference");
const QString toleranceSphere = QStringLiteral("tolerance_sphere");
const QString solid = QStringLiteral("solid");
const QString substrate = QStringLiteral("substrate");
const QString sample = QStringLiteral("sample");
const QString sctv = QStringLiteral("sctv");
const QString md = QStringLiteral("md");
const QString computedde = QStringLiteral("computedde");
const QString computedwdl = QStringLiteral("computedwdl");
const QString computedwch = QStringLiteral("computedwch");
const QString result = QStringLiteral("result");
const QString optimal = QStringLiteral("optimal");
const QString scca = QStringLiteral("scca");
}  // namespace Key

// An enumeration code. A number no enumeration has, however large, reads as the absent value,
// which each enumeration's conversion treats like any other unknown code.
qint64 code(const QJsonObject& record, const QString& key, qint64 absent) {
  const double value = ColourJson::numberOrNone(record, key, double(absent));
  return std::fabs(value) < 1e9 ? qint64(std::llround(value)) : absent;
}

}  // namespace

ColorBarPatchDefinition::ColorBarPatchDefinition(const QJsonObject* record, bool frozen) {
  if (!record) return;
  // Set first, so that the setters below already see a frozen patch and compute nothing.
  fixed = frozen;
  readRecord(*record);
}

void ColorBarPatchDefinition::readRecord(const QJsonObject& record) {
  ColorSpace = IntegerToPatchColorSpace(code(record, Key::colorspace, 0));
  PatchType = integertoPatchType(code(record, Key::patchtype, -1));
  Title = ColourJson::text(record, Key::name);
  isBuild = ColourJson::boolean(record, Key::isbuild, false);
  tintType = IntegerToTintType(code(record, Key::tinttype, 0));
  TintValue = ColourJson::number(record, Key::tintvalue, 100);
  Comment = ColourJson::text(record, Key::comment);

  // A contour that is present but not an object is a damaged record: the reading fails.
  if (const auto contour = ColourJson::object(record, Key::toleranceSphere)) {
    mOval = CHGraphRoutines::PendingContour(std::make_shared<CHGraphRoutines::PointSet>(&*contour));
  }

  ProcessLab = CMLab::fromJSON(&record, Key::processlab);
  ProcessValue = CMCMYK::fromJSON(&record, Key::processvalue);
  setReferenceValue(cmSpectral::fromJSON(&record, Key::referencevalue));
  simulatedReference = CMLab::fromJSON(&record, Key::simulatedreference);
  referenceSolidMeasurement = cmSpectral::fromJSON(&record, Key::solid);
  MeasuredSubstrate = cmSpectral::fromJSON(&record, Key::substrate);
  setSampleValue(cmSpectral::fromJSON(&record, Key::sample));

  SCTV = ColourJson::numberOrNone(record, Key::sctv, -1);
  MD = ColourJson::numberOrNone(record, Key::md, -1);
  computedDE = ColourJson::numberOrNone(record, Key::computedde, T7NCM::kNotComputed);
  ComputedWL = ColourJson::numberOrNone(record, Key::computedwdl, T7NCM::kNotComputed);
  ComputedWCH = ColourJson::numberOrNone(record, Key::computedwch, T7NCM::kNotComputed);
  Result = T7NCM::integerToDeResults(code(record, Key::result, 0));
  ignoreTest = ColourJson::boolean(record, Key::ignore, false);
  optimal = DensityDE::fromJSON(&record, Key::optimal);
  isAdapted = ColourJson::boolean(record, Key::scca, false);

  Oval();
}

QJsonObject ColorBarPatchDefinition::toJson(bool measurement) const {
  QJsonObject json;
  writeJson(json, measurement);
  return json;
}

template <typename Record>
void ColorBarPatchDefinition::writeJson(Record& json, bool measurement) const {
  json.insert(Key::type, QStringLiteral("patch"));
  json.insert(Key::colorspace, PatchColorSpaceToInteger(ColorSpace));
  json.insert(Key::patchtype, PatchTypeToInteger(PatchType));
  json.insert(Key::name, Title);
  json.insert(Key::isbuild, isBuild);
  json.insert(Key::tinttype, TintTypeToInteger(tintType));
  json.insert(Key::tintvalue, TintValue);
  json.insert(Key::comment, Comment);
  json.insert(Key::ignore, ignoreTest);
  if (ProcessLab) json.insert(Key::processlab, JsonWriter::nested<Record>(*ProcessLab));
  if (ProcessValue) json.insert(Key::processvalue, JsonWriter::nested<Record>(*ProcessValue));
  if (mReferenceValue) json.insert(Key::referencevalue, JsonWriter::nested<Record>(*mReferenceValue));
  if (simulatedReference) json.insert(Key::simulatedreference, JsonWriter::nested<Record>(*simulatedReference));
  if (const auto contour = Oval()) json.insert(Key::toleranceSphere, JsonWriter::nested<Record>(*contour));
  if (!measurement) return;

  if (referenceSolidMeasurement) json.insert(Key::solid, JsonWriter::nested<Record>(*referenceSolidMeasurement));
  if (MeasuredSubstrate) json.insert(Key::substrate, JsonWriter::nested<Record>(*MeasuredSubstrate));
  if (mSampleValue) json.insert(Key::sample, JsonWriter::nested<Record>(*mSampleValue));
  json.insert(Key::sctv, SCTV);
  json.insert(Key::md, MD);
  json.insert(Key::computedde, computedDE);
  json.insert(Key::computedwdl, ComputedWL);
  json.insert(Key::computedwch, ComputedWCH);
  json.insert(Key::result, T7NCM::DEResultToInteger(Result));
  if (optimal) {
    // Computed once and kept in the record, so that a reloaded job draws its curves unchanged.
    optimal->getCurve();
    optimal->getDLCurve();
    json.insert(Key::optimal, JsonWriter::nested<Record>(*optimal));
  }
  json.insert(Key::scca, isAdapted);
}

template void ColorBarPatchDefinition::writeJson(QJsonObject&, bool) const;
template void ColorBarPatchDefinition::writeJson(JsonWriter::QtObject&, bool) const;
