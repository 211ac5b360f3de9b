// The colour blocks of the results tables: each value becomes a new cell at consecutive columns.
#include "colour/CMColor.h"
#include "colour/CMLab.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMDeltaE.h"
#include "colour/T7NCMTypes.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/cmSpectral.h"
#include "io/Exporter.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Errors.h"

namespace Exporter {

namespace {

using Kind = Cell::Datatypes;

// Differences hold T7NCM::kNotComputed until the patch computes them; anything at or below
// T7NCM::kUncomputable counts as not computed and leaves its column alone.
void putComputed(Row& row, qint64 column, double value) {
  if (value > T7NCM::kUncomputable) row.addAt(value, Kind::Difference, column);
}

// Process values and densities share this path. A missing colour leaves its four columns empty, so
// the columns after them keep their place.
void addFourChannels(const std::shared_ptr<CMColor>& colour, Row& row, qint64 start) {
  if (!colour) return;
  for (qint64 k = 0; k < 4; ++k) row.addAt(colour->CoordinateAtIndex(k), Kind::ChannelValue, start + k);
}

// Guards a whole difference block before anything is read from the patch. A block that starts
// outside the row, or a patch without a reference, is passed over without asking for tolerances or
// a sample. A block that starts inside the row but runs past its end is still written as far as it
// fits.
bool writesDelta(const ColorBarPatchDefinition& patch, const Row& row, qint64 start) {
  return start >= 0 && start < row.count() && patch.ReferenceLab();
}

}  // namespace

void addCMYK(const std::shared_ptr<CMColor>& colour, Row& row, qint64 start) { addFourChannels(colour, row, start); }

void addDensity(const std::shared_ptr<CMColor>& density, Row& row, qint64 start) {
  addFourChannels(density, row, start);
}

void addLabCH(const std::shared_ptr<CMLab>& lab, Row& row, qint64 start) {
  if (!lab) return;
  for (qint64 k = 0; k < 3; ++k) row.addAt(lab->CoordinateAtIndex(k), Kind::LabValue, start + k);
  row.addAt(T7NCM::Chroma(lab), Kind::LabValue, start + 3);
  row.addAt(T7NCM::Hue(lab), Kind::LabValue, start + 4);
}

void addLabCHDelta(const ColorBarPatchDefinition& patch, Row& row, qint64 start) {
  if (!writesDelta(patch, row, start)) return;
  const auto tolerances = patch.getTolerances();
  // Needed only for the method's name, and only once a reference exists: a patch without either
  // passes, one with a reference but no tolerance set raises.
  if (!tolerances) throw NilObjectException(QStringLiteral("The patch has no tolerance set"));
  row.addAt(T7NCM::DeltaETypeToString(tolerances->DeltaEType), Kind::Text, start);
  putComputed(row, start + 1, patch.computedDE);
  const auto sample = patch.SampleValue();
  if (!sample) throw NilObjectException(QStringLiteral("The patch has no sample"));
  const auto sampleLab = sample->ToLab();
  const auto referenceLab = patch.ReferenceLab();
  // Differences are sample minus reference: a sample L* of 50 against a reference of 52 gives
  // -2.00, a darker sample. They are worked out here from the two Lab values, whereas ∆E and the
  // weighted differences are read from the patch and may be absent.
  row.addAt(sampleLab->L() - referenceLab->L(), Kind::Difference, start + 2);
  row.addAt(sampleLab->a() - referenceLab->a(), Kind::Difference, start + 3);
  row.addAt(sampleLab->b() - referenceLab->b(), Kind::Difference, start + 4);
  row.addAt(T7NCM::Chroma(sampleLab) - T7NCM::Chroma(referenceLab), Kind::Difference, start + 5);
  // The arguments run reference first, the reverse of the subtractions above; swapping them would
  // change the sign of the exported dH.
  row.addAt(T7NCM::DeltaHueAngle(referenceLab, sampleLab), Kind::Difference, start + 6);
  putComputed(row, start + 7, patch.ComputedWCH);
  putComputed(row, start + 8, patch.ComputedWL);
}

void addLabCHDeltaSimplified(const ColorBarPatchDefinition& patch, Row& row, qint64 start) {
  if (!writesDelta(patch, row, start)) return;
  putComputed(row, start, patch.computedDE);
  putComputed(row, start + 1, patch.ComputedWCH);
  putComputed(row, start + 2, patch.ComputedWL);
}

void addReflectance(const std::shared_ptr<cmSpectral>& spectrum, Row& row, qint64 start) {
  if (!spectrum) return;
  const QList<double> values = spectrum->GetCoordinates();
  // A 380-730 nm spectrum starts its export at 400 nm.
  const qint64 first = values.size() > 31 ? 2 : 0;
  // With 36 bands, index 0 is 380 nm, so k = 0 reads index 2 (400 nm) and k = 30 reads index 32
  // (700 nm); the last three bands are not exported.
  for (qint64 k = 0; k < 31; ++k) {
    // Too few bands raise instead of leaving a gap: a list of 16 values fails at k = 16, reported
    // as 560 nm. The bands before it are already in the row by then.
    if (first + k >= values.size())
      throw OutOfBoundsException(QStringLiteral("The spectrum has no reflectance at %1 nm").arg(400 + 10 * k));
    row.addAt(values.at(first + k), Kind::Reflectance, start + k);
  }
}

}  // namespace Exporter
