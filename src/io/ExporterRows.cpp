// The results tables of a job's patches: the full table, its short form and the text export.
#include <QStringList>

#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMTypes.h"
#include "colour/cmDensity.h"
#include "colour/cmSpectral.h"
#include "io/Exporter.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Errors.h"
#include "platform/NumberFormat.h"
#include "texts/Translations.h"

namespace Exporter {

namespace {

using Kind = Cell::Datatypes;

// Builds the header by appending, so its length is the number of texts; the data rows are sized
// from the same count and filled by position.
Row headerRow(const QStringList& texts) {
  Row header;
  for (const QString& text : texts) header.add(std::make_shared<Cell>(text, Kind::Text));
  return header;
}

// The reference points into the caller's list entry and holds no share of its own, so the list
// must stay alive and unchanged while it is used.
const ColorBarPatchDefinition& required(const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  if (!patch) throw NilObjectException(QStringLiteral("The list of patches has an empty entry"));
  return *patch;
}

std::shared_ptr<cmSpectral> requiredSample(const ColorBarPatchDefinition& patch) {
  auto sample = patch.SampleValue();
  if (!sample) throw NilObjectException(QStringLiteral("The patch \"%1\" has no sample").arg(patch.Title));
  return sample;
}

// The first patch's tolerance set names the tone value: Murray-Davies dot area or tone value.
QString toneHeader(const Patches& patches) {
  // An empty list has no first entry to ask, and still needs a header. The one text stands for the
  // whole column, even when later patches carry other tolerance sets.
  if (patches.isEmpty()) return QStringLiteral("Dot");
  const auto tolerances = required(patches.first()).getTolerances();
  return !tolerances || tolerances->useMurrayDavies ? QStringLiteral("Dot") : QStringLiteral("TV");
}

// A tint's measured dot, 100 for a solid spot, primary or black, nothing for the rest. A dot
// at or below T7NCM::kUncomputable was never computed and is left out, as the differences are.
void putToneValue(const ColorBarPatchDefinition& patch, Row& row, qint64 column) {
  // The tint test comes first and is final: a tint whose dot was not computed leaves the column
  // empty and does not fall through to the 100 of a solid.
  if (patch.isTint()) {
    if (const double dot = patch.getMeasuredDot(); dot > T7NCM::kUncomputable) row.addAt(dot, Kind::ToneValue, column);
  } else if (patch.PatchType == PatchTypes::Spot || patch.PatchType == PatchTypes::Primary ||
           patch.PatchType == PatchTypes::Black)
    row.addAt(100.0, Kind::ToneValue, column);
}

// Instruments of the eXact family report a verification status, exported in a column of its own.
bool anyExactSample(const Patches& patches) {
  // The search stops at the first match, so patches after it are not checked here; the row loops
  // of the callers check each of them again. The name matches anywhere and in any letter case, so
  // " EXACT 2" counts.
  for (const auto& patch : patches)
    if (requiredSample(required(patch))->DeviceName.trimmed().toLower().contains(QStringLiteral("exact"))) return true;
  return false;
}

// Gives 31 texts, 400 to 700 in steps of 10 ("Ref 400nm" or "Ref_nm_400"). The count has to equal
// the number of columns addReflectance fills, or every column to the right slips against its
// header.
QStringList wavelengthHeaders(const QString& prefix, const QString& suffix) {
  QStringList texts;
  for (int nm = 400; nm <= 700; nm += 10) texts << prefix + NumberFormat::formatInvariant(nm, QStringLiteral("000")) + suffix;
  return texts;
}

// Formatted to text here, because the cell holds channel and figure together and a text cell gets
// no rounding later: 1.456 in channel C becomes "C 1.46".
QString densityText(const QString& channel, const cmDensity& density) {
  return channel + u' ' + NumberFormat::formatInvariant(T7NCM::roundTo(density.Density(channel), 100), QStringLiteral("##0.00"));
}

// Reference and sample density in the reference's channel ("C 1.46"); "-" without a reference.
void putDensityTexts(const ColorBarPatchDefinition& patch, Row& row, qint64 start) {
  const auto reference = patch.GetReferenceDensity();
  const auto sample = patch.GetSampleDensity();
  // The reference's channel wins, so that both texts show the same channel and can be compared.
  // The sample's own channel is used only when there is no reference; with neither, the first
  // column shows "-" and the second stays empty.
  const QString channel = reference ? reference->Channel : sample ? sample->Channel : QString();
  row.addAt(reference ? densityText(channel, *reference) : QStringLiteral("-"), Kind::Text, start);
  if (sample) row.addAt(densityText(channel, *sample), Kind::Text, start + 1);
}

QString statusText(T7NCM::DEResults result) {
  return result == T7NCM::DEResults::None ? QStringLiteral("NA") : T7NCM::DEResultToString(result);
}

// The order here is the order of the column numbers in putSimplifiedColumns, 21 texts for columns
// 0 to 20. The two have to be changed together, since nothing ties a text to its value but the
// position.
QStringList simplifiedHeaders(const Patches& patches) {
  return {Translations::kName(), toneHeader(patches), Translations::kC(), Translations::kM(), Translations::KY(),
          Translations::KK(), QStringLiteral("Ref L*"), QStringLiteral("Ref a*"), QStringLiteral("Ref b*"),
          QStringLiteral("Ref C"), QStringLiteral("Ref H"), QStringLiteral("Samp L*"), QStringLiteral("Samp a*"),
          QStringLiteral("Samp b*"), QStringLiteral("Samp C"), QStringLiteral("Samp H"), QStringLiteral("Ref Den"),
          QStringLiteral("Samp Den"), QStringLiteral("∆E"), QStringLiteral("w∆CH"), QStringLiteral("w∆L")};
}

// Columns 0 to 20, shared by the full table and its short form.
void putSimplifiedColumns(const ColorBarPatchDefinition& patch, Row& row) {
  // Blocks start at fixed columns: process values 2 to 5, reference Lab 6 to 10, sample Lab 11 to
  // 15, densities 16 and 17, differences 18 to 20. A patch without a reference Lab leaves 6 to 10
  // and 18 to 20 empty while the sample stays under its own headers.
  row.addAt(patch.Title, Kind::Text, 0);
  putToneValue(patch, row, 1);
  addCMYK(patch.ProcessValue, row, 2);
  addLabCH(patch.ReferenceLab(), row, 6);
  addLabCH(requiredSample(patch)->ToLab(), row, 11);
  putDensityTexts(patch, row, 16);
  addLabCHDeltaSimplified(patch, row, 18);
}

void putInstrument(const cmSpectral& sample, Row& row, qint64 start, bool withVerification) {
  row.addAt(sample.DeviceName, Kind::Text, start);
  row.addAt(sample.DeviceSN, Kind::Text, start + 1);
  if (withVerification) row.addAt(sample.NetProfilerStatus, Kind::Text, start + 2);
}

// The screen colour of a Lab value; black without one.
QColor swatchColour(const std::shared_ptr<CMLab>& lab) {
  return lab ? T7NCM::ScreenSimulation(lab) : QColor(Qt::black);
}

QString writeText(const Row& header, const Rows& rows, ExportTypes type) {
  switch (type) {
    case ExportTypes::Tab: return exportTab(header, rows);
    case ExportTypes::CSV: return exportCSV(header, rows);
    case ExportTypes::SpreadsheetCSV: return exportExcel(header, rows);
  }
  // Reached only by a value outside the three forms, for instance one cast from a number; the
  // export is then an empty text.
  return {};
}

}  // namespace

// After the 21 shared columns come the status at 21, reference reflectances at 22 to 52, sample
// reflectances at 53 to 83, the device at 84 and 85, and the verification status at 86 when
// present. A new column therefore shifts every start number after it, as well as the header list.
Rows patchesToRows(const Patches& patches) {
  const bool verification = anyExactSample(patches);
  QStringList texts = simplifiedHeaders(patches);
  texts << Translations::kStatus() << wavelengthHeaders(QStringLiteral("Ref "), QStringLiteral("nm"))
        << wavelengthHeaders(QStringLiteral("Samp "), QStringLiteral("nm")) << Translations::kDevice()
        << Translations::kDeviceSN();
  if (verification) texts << QStringLiteral("NetProfiler");
  // The header is the first row of the result itself, so an empty list of patches still gives one
  // row and patch n stands at index n + 1.
  Rows rows{headerRow(texts)};
  for (const auto& entry : patches) {
    const ColorBarPatchDefinition& patch = required(entry);
    const auto sample = requiredSample(patch);
    // The row gets its full width at once, because addAt only fills existing positions and drops
    // whatever lies beyond them.
    Row row(texts.size());
    // Without a reference the swatch is set to black, not left at the white a new Row starts with.
    row.ReferenceColor = swatchColour(patch.ReferenceLab());
    row.SampleColor = swatchColour(patch.getSampleLab());
    putSimplifiedColumns(patch, row);
    row.addAt(statusText(patch.Result), Kind::Text, 21);
    addReflectance(patch.ReferenceValue(), row, 22);
    addReflectance(sample, row, 53);
    // The flag belongs to the whole table: once one eXact took part, every row writes its status,
    // whatever its own instrument.
    putInstrument(*sample, row, 84, verification);
    rows << row;
  }
  return rows;
}

Rows patchesToRowsSimplified(const Patches& patches) {
  const QStringList texts = simplifiedHeaders(patches);
  Rows rows{headerRow(texts)};
  // No instrument search runs beforehand here; an empty entry or a missing sample raises while its
  // row is being filled, and no partial table is returned.
  for (const auto& entry : patches) {
    Row row(texts.size());
    putSimplifiedColumns(required(entry), row);
    rows << row;
  }
  return rows;
}

QString patchesToText(const Patches& patches, ExportTypes type) {
  const bool verification = anyExactSample(patches);
  QString densityChannel = Translations::kDensityChannel();
  // Replaces the first blank only, in keeping with the other headers joined by underscores: "a b
  // c" would become "a_b c". A translation without a blank gives -1 and is left as it is.
  if (const qsizetype blank = densityChannel.indexOf(u' '); blank >= 0) densityChannel[blank] = u'_';
  QStringList texts = {Translations::kName(), Translations::kType(), Translations::kTint(), toneHeader(patches),
                       Translations::kCyan(), Translations::kMagenta(), Translations::kYellow(), Translations::kBlack(),
                       QStringLiteral("Ref_L"), QStringLiteral("Ref_a"), QStringLiteral("Ref_b"), QStringLiteral("Ref_C"),
                       QStringLiteral("Ref_H"), QStringLiteral("Samp_L"), QStringLiteral("Samp_a"),
                       QStringLiteral("Samp_b"), QStringLiteral("Samp_C"), QStringLiteral("Samp_H"),
                       QStringLiteral("DE_Method"), QStringLiteral("DE"), QStringLiteral("DL"), QStringLiteral("Da"),
                       QStringLiteral("Db"), QStringLiteral("DC"), QStringLiteral("DH"), QStringLiteral("wDCH"),
                       QStringLiteral("wDL"), densityChannel, QStringLiteral("Ref_Den_C"), QStringLiteral("Ref_Den_M"),
                       QStringLiteral("Ref_Den_Y"), QStringLiteral("Ref_Den_V"), QStringLiteral("Samp_Den_C"),
                       QStringLiteral("Samp_Den_M"), QStringLiteral("Samp_Den_Y"), QStringLiteral("Samp_Den_V")};
  texts << wavelengthHeaders(QStringLiteral("Ref_nm_"), {}) << wavelengthHeaders(QStringLiteral("Samp_nm_"), {})
        << Translations::kDevice() << Translations::kDeviceSN();
  if (verification) texts << QStringLiteral("NetProfiler");
  // Kept apart from the rows, unlike in patchesToRows, because the text writers take the header as
  // an argument of its own; adding it to the rows too would write it twice.
  const Row header = headerRow(texts);
  Rows rows;
  for (const auto& entry : patches) {
    const ColorBarPatchDefinition& patch = required(entry);
    const auto sample = requiredSample(patch);
    Row row(header.count());
    row.addAt(patch.Title, Kind::Text, 0);
    row.addAt(ColorBarPatchDefinition::PatchTypeToString(patch.PatchType), Kind::Text, 1);
    // Written for every patch type, whereas the tone value in the next column may stay empty.
    row.addAt(patch.TintValue, Kind::ToneValue, 2);
    putToneValue(patch, row, 3);
    addCMYK(patch.ProcessValue, row, 4);
    addLabCH(patch.ReferenceLab(), row, 8);
    addLabCH(sample->ToLab(), row, 13);
    // This long block needs a tolerance set for any patch with a reference Lab, which the short
    // block of the results tables does not. A job can thus fill those tables and still raise here.
    addLabCHDelta(patch, row, 18);
    const auto referenceDensity = patch.GetReferenceDensity();
    // Only the reference names the channel: with a sample density alone, column 27 stays empty
    // although columns 32 to 35 are filled.
    if (referenceDensity) row.addAt(referenceDensity->Channel, Kind::Text, 27);
    addDensity(referenceDensity, row, 28);
    addDensity(patch.GetSampleDensity(), row, 32);
    addReflectance(patch.ReferenceValue(), row, 36);
    addReflectance(sample, row, 67);
    // Reflectances take 36 to 66 and 67 to 97, so the instrument starts at 98 and the row has 100
    // columns, or 101 with the verification status.
    putInstrument(*sample, row, 98, verification);
    rows << row;
  }
  return writeText(header, rows, type);
}

}  // namespace Exporter
