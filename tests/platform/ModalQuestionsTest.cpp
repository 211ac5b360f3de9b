/*
 * Checks who gets to answer a question: an installed answerer goes first, then the window function
 * the question carries, then the presenter, and with none of them the result is a null QVariant.
 */
#include <gtest/gtest.h>

#include "platform/ModalQuestions.h"

using ModalQuestions::Question;

class ModalQuestionsTest : public ::testing::Test {
protected:
  void TearDown() override {
    ModalQuestions::setPresenter({});
  }
};

TEST_F(ModalQuestionsTest, TheTestAnswererWinsOverTheAskersWindowAndThePresenter) {
  bool windowShown = false;
  ModalQuestions::setPresenter([](const Question&) { return QVariant(7); });
  ModalQuestions::setAnswerer([](const Question& q) { return QVariant(q.choices.indexOf("No")); });
  const QVariant answer = ModalQuestions::ask(
      {"message", "Title", "Text", {"Yes", "No"}, [&] { windowShown = true; return QVariant(0); }});
  // The three sources give different numbers, so 1, the index of "No", can have come just from the
  // answerer; the window would give 0 and the presenter 7.
  EXPECT_EQ(answer.toInt(), 1);
  EXPECT_FALSE(windowShown);
}

TEST_F(ModalQuestionsTest, WithoutAnswererTheWindowRunsThenThePresenter) {
  EXPECT_EQ(ModalQuestions::ask({"dialog", {}, {}, {}, [] { return QVariant("picked"); }}).toString(), "picked");
  ModalQuestions::setPresenter([](const Question& q) { return QVariant(q.title); });
  EXPECT_EQ(ModalQuestions::ask({"message", "Shown", {}, {"OK"}, {}}).toString(), "Shown");
}

TEST_F(ModalQuestionsTest, NoOneToAnswerIsNullWhichMeansCancelled) {
  EXPECT_TRUE(ModalQuestions::ask({"message", "T", "x", {"OK"}, {}}).isNull());
}
