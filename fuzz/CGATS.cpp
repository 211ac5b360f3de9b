// CGATS measurement data files.
#include "fuzz/FuzzTarget.h"
#include "io/CGATSReader.h"

// Parses the input once, then queries lists 0 to 2 and one recipe position, whatever the parse
// yielded.
ORVEL_FUZZ_TARGET(CGATS) {
  const CGATSReader reader(FuzzInput::bytes(data, size), QStringLiteral("fuzz.txt"));
  for (int list = 0; list < 3; ++list) reader.GetSortedList(list);
  reader.recipeAtPosition(2, 3);
}
