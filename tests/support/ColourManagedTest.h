#pragma once

#include <memory>

#include "colour/T7NCMToleranceSet.h"
#include "support/ColourManagement.h"
#include "support/TempFolder.h"

// A test whose colour bars and jobs carry screen colours: colour management started under the
// test's root and a fresh default tolerance set, which goes after the test.
class ColourManagedTest : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(startColourManagement(path("data")));
    T7NCM::setDefaultTolerance(std::make_shared<T7NCM::ToleranceSet>());
  }
};
