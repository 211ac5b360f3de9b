// The colour-library application's semicolon-separated colour export.
#include "colour/CMColor.h"
#include "fuzz/FuzzTarget.h"
#include "io/ColorLibraryCsvImport.h"

// Writes the input to a scratch file, since the importer takes a path, then formats each imported
// colour as text.
ORVEL_FUZZ_TARGET(ColourLibraryCsv) {
  const auto colours = T7NApp::ToolboxFile::Import(FuzzInput::asFile(data, size, QStringLiteral("fuzz.csv")));
  for (const auto& colour : colours) colour->toRoundedString(2, QStringLiteral(" "));
}
