// The window that stands while the history is prepared after an update: how far, and the time left.

#include <QProgressBar>
#include <QTest>

#include "app/HistoryPreparationWindow.h"
#include "support/TempFolder.h"
#include "texts/Translations.h"

namespace {

class HistoryPreparationWindowTest : public TempFolderTest {};

// The time left is what the work told since the first word took, for the work still to do,
// rounded up; until a few seconds and a few hundredths of the work have passed it is not guessed.
TEST_F(HistoryPreparationWindowTest, TellsTheShareDoneAndTheTimeLeftOnceItCanBeJudged) {
  HistoryPreparationWindow window;
  window.show();
  window.tell(100, 1000);
  EXPECT_EQ(window.timeLeft(), Translations::kPreparingTheHistoryEstimating());
  QTest::qWait(2100);
  window.tell(110, 1000);
  EXPECT_EQ(window.timeLeft(), Translations::kPreparingTheHistoryEstimating()) << "a hundredth is too little to judge by";
  window.tell(550, 1000);  // 45 % in some two seconds: 45 % more in about as long
  EXPECT_EQ(window.timeLeft(), Translations::fill(Translations::kPreparingTheHistorySecondsLeft(), 5));
  EXPECT_EQ(window.findChild<QProgressBar*>()->value(), 550);
  EXPECT_EQ(window.findChild<QProgressBar*>()->maximum(), 1000);
}

}  // namespace
