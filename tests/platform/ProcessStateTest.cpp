// The objects that live as long as the program: the owner's is the one in use while it lives,
// and without one each test gets a fresh spare.
#include <gtest/gtest.h>

#include "platform/ProcessState.h"

namespace {

struct Registry : ProcessState::Owned<Registry> {
  int entries = 0;
};
const ProcessState::OnReset kResetWithTheProcess(&Registry::dropSpare);

TEST(ProcessStateOwnedTest, TheOwnersObjectIsInUseWhileItLivesAndASpareIsFreshAfterAReset) {
  Registry::current().entries = 1;  // the spare, made at first use
  {
    Registry owned;
    EXPECT_EQ(&Registry::current(), &owned);
    EXPECT_EQ(Registry::current().entries, 0);
    {
      Registry restarted;  // a newer owner, as a restart within a test makes
      EXPECT_EQ(&Registry::current(), &restarted);
    }
    // The older owner stays let go: it was replaced, and nothing puts it back.
    Registry::current().entries = 2;
    EXPECT_NE(&Registry::current(), &owned);
  }
  EXPECT_EQ(Registry::current().entries, 2);

  Registry owner;
  Registry::dropSpare();  // a reset while an owner lives leaves the owner's object in use
  EXPECT_EQ(&Registry::current(), &owner);
}

TEST(ProcessStateOwnedTest, AResetGivesTheNextUseAFreshSpare) {
  Registry::current().entries = 3;
  ProcessState::resetAll();
  EXPECT_EQ(Registry::current().entries, 0);
}

// A type handed to its users keeps no spare: reaching it where nobody made one is the caller's
// fault, and stops the program naming the type rather than handing out state shared with
// whatever ran before.
struct HandedOver : ProcessState::Owned<HandedOver, ProcessState::WithoutOwner::Refused> {
  int entries = 0;
};

TEST(ProcessStateOwnedDeathTest, ARefusedTypeWithoutAnOwnerStopsTheProgramNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(HandedOver::current(), "HandedOver was used without an owner");
  {
    HandedOver owned;
    EXPECT_EQ(&HandedOver::current(), &owned);
  }
  EXPECT_DEATH(HandedOver::current(), "without an owner");  // gone with its owner, no spare
}

}  // namespace
