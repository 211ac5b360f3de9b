#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "io/ExporterTable.h"

class CMColor;
class CMLab;
class ColorBarPatchDefinition;
class cmSpectral;

// The results of a colour bar or measured job as tables and as text: the full results table
// (the spreadsheet report), its short form (the PDF report), and the text export of the
// export commands and the hot folder.
namespace Exporter {

using Patches = QList<std::shared_ptr<ColorBarPatchDefinition>>;

// The text export forms.
enum class ExportTypes : qint64 { Tab = 0, CSV = 1, SpreadsheetCSV = 2 };

// --- Results tables ----------------------------------------------------------------------------
// Each patch must carry a sample spectrum: a missing patch or sample raises NilObjectException.

// Header row, then per patch: name, tone value, process CMYK, reference and sample L*a*b*C*h,
// densities, ∆E and the weighted differences, status, reflectances 400-700 nm, the instrument
// and, when an eXact took part, its verification status. Rows carry the swatch colours.
Rows patchesToRows(const Patches& patches);
// The first 21 columns of patchesToRows (up to "w∆L"), without swatch colours.
Rows patchesToRowsSimplified(const Patches& patches);

// The whole export text: a header line, then one line per patch in order. The comma forms
// quote a field that holds the separator, a quote or a line break (RFC 4180); the tab form
// turns tabs and line breaks inside a field into blanks. A text field that begins with "=", "+",
// "-", "@", a tab or a carriage return gets a leading apostrophe in every form, so that a
// spreadsheet program does not run it as a formula. Lines end in CR LF.
QString patchesToText(const Patches& patches, ExportTypes type);

// --- Text writers of a table -------------------------------------------------------------------

QString exportTab(const Row& header, const Rows& rows);
// An empty first line, then the table, comma-separated.
QString exportCSV(const Row& header, const Rows& rows);
// "sep=;" for spreadsheet programs, then the table, semicolon-separated.
QString exportExcel(const Row& header, const Rows& rows);

// --- Cell builders -----------------------------------------------------------------------------
// Each fills consecutive positions of `row` from `start`; positions outside the row are
// dropped and a missing source writes nothing.

// Four channels (CMYK per cent, or densities C, M, Y, V).
void addCMYK(const std::shared_ptr<CMColor>& colour, Row& row, qint64 start);
void addDensity(const std::shared_ptr<CMColor>& density, Row& row, qint64 start);
// L*, a*, b*, C*, hue.
void addLabCH(const std::shared_ptr<CMLab>& lab, Row& row, qint64 start);
// Method, ∆E, dL, da, db, dC, dH (reference hue minus sample hue), w∆CH, w∆L; nothing without
// a reference Lab. Differences the patch has not computed stay empty.
void addLabCHDelta(const ColorBarPatchDefinition& patch, Row& row, qint64 start);
// ∆E, w∆CH, w∆L; nothing without a reference Lab.
void addLabCHDeltaSimplified(const ColorBarPatchDefinition& patch, Row& row, qint64 start);
// The 31 reflectances from 400 to 700 nm of a 36-band spectrum (380-730 nm), or the first 31
// of a shorter one.
void addReflectance(const std::shared_ptr<cmSpectral>& spectrum, Row& row, qint64 start);

}  // namespace Exporter
