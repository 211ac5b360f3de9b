/*
 * Checks that a library takes a candidate spot only if its name is not blank and not yet held, and
 * that asking adds nothing to the library.
 */
#include <gtest/gtest.h>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "library_store/SpotColorLibrary.h"

namespace {

std::shared_ptr<CMColor> named(std::shared_ptr<CMColor> colour, const QString& name) {
  colour->name = name;
  return colour;
}

// Names are compared trimmed and lower-cased against Lab and spectral colours alike.
TEST(SpotColorLibraryTest, ANewSpotNeedsANameTheLibraryDoesNotHold) {
  SpotColorLibrary library;
  // The stored name has a leading space and the candidate "warm red " a trailing one, so they
  // match only if both sides are trimmed.
  library.Colors = {named(std::make_shared<CMLab>(50, 60, 40, "D50", "2"), " Warm Red"),
                    named(std::make_shared<cmSpectral>(QList<double>(36, 0.5), "M0"), "Paper")};
  const auto candidate = [](const QString& name) { return named(std::make_shared<CMLab>(1, 2, 3, "D50", "2"), name); };
  const QList<QPair<QString, bool>> cases = {
      {"Cool Grey", true}, {"warm red ", false}, {"PAPER", false}, {"  ", false}, {"", false}, {"Warm Red 2", true}};
  for (const auto& [name, allowed] : cases) EXPECT_EQ(library.CanAddSpot(candidate(name)), allowed) << name.toStdString();
  EXPECT_FALSE(library.CanAddSpot(nullptr));
  EXPECT_EQ(library.Colors.size(), 2);
}

}  // namespace
