// CxF3 colour exchange files; what is read is written again.
#include "fuzz/FuzzTarget.h"
#include "io/CxF3.h"
#include "io/CxF3Writer.h"

ORVEL_FUZZ_TARGET(CxF3) {
  const auto colours = CxF3::ImportCxF(FuzzInput::bytes(data, size), QStringLiteral("fuzz.cxf"));
  CxF3Writer writer;
  writer.create(colours, true);
  writer.bytes();
}
