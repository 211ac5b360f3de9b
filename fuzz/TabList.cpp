// Tab-delimited Lab lists, read from the lines of a CGATS reader.
#include "fuzz/FuzzTarget.h"
#include "io/CGATSReader.h"

ORVEL_FUZZ_TARGET(TabList) {
  CGATSReader reader(FuzzInput::bytes(data, size), QStringLiteral("fuzz.txt"));
  reader.tryLoadTabDelim();
}
