#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>

#include "colour/T7NCMTypes.h"

// How the program judges and labels a result: the grade of a value against its tolerance,
// the worst of several grades, and the word, colour and correction picture of a grade.
namespace T7NCM {

// Grades a value where smaller is better. Tolerance <= 0 (a tint's kUncomputable among them): None;
// within 0.15 of the tolerance on either side: Caution; below it: Pass; else Fail.
DEResults calculatePassFail(double value, double tolerance);

// Fail as soon as one occurs, else Caution, else Pass, else None.
DEResults worstCaseResult(const QList<DEResults>& results);

// 1, 2 and 3 map to themselves; anything else to 0 / None.
qint64 DEResultToInteger(DEResults result);
DEResults integerToDeResults(qint64 code);

// "Pass", "Fail", "Caution" in the current language; None and unknown values the empty text.
QString DEResultToString(DEResults result);

// The fill colour of a result, or with contrast the colour of text and marks drawn on it.
// Pass, fail or caution before the theme colours are loaded: NilObjectException.
QColor DEResultToColor(DEResults result, bool contrast);

// The result picture for a correction direction (1 up, -1 down, 0 none) in the current
// appearance; a null icon for None or an unknown direction or result.
// Before the result pictures are built: OutOfBoundsException.
QIcon getCorrectionIcon(int direction, DEResults result);

// The six result-picture lists, each pass, caution, fail at index 0, 1, 2; empty until built.
const QList<QIcon>& NoChangeLight();
const QList<QIcon>& NoChangeDark();
const QList<QIcon>& UpArrowsLight();
const QList<QIcon>& UpArrowsDark();
const QList<QIcon>& DownArrowsLight();
const QList<QIcon>& DownArrowsDark();

// Fills the six lists from the result pictures; run by the colour-science start-up.
void buildResultPictureLists();
// Empties the six lists again (tests).
void clearResultPictureLists();

}  // namespace T7NCM
