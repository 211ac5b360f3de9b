#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/SplineMBS.h"

// Both none, or the same points to the last digit: curves that are kept in records must not drift.
inline void expectSameCurve(const std::shared_ptr<SplineMBS>& actual, const std::shared_ptr<SplineMBS>& expected) {
  ASSERT_EQ(actual == nullptr, expected == nullptr);
  if (!actual) return;
  ASSERT_EQ(actual->Count(), expected->Count());
  for (int i = 0; i < actual->Count(); ++i) {
    ASSERT_EQ(actual->X(i), expected->X(i)) << i;
    ASSERT_EQ(actual->Y(i), expected->Y(i)) << i;
  }
}
