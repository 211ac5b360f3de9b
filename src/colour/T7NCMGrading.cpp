/*
 * Turns a measured value and its tolerance into a pass, caution or fail grade, then into the code,
 * text, colour or icon that shows it. The grading functions keep no state; the icons come from six
 * shared lists, one for each pairing of arrow direction and light or dark appearance.
 * buildResultPictureLists has to run before getCorrectionIcon is asked for a graded result, and
 * clearResultPictureLists empties the lists again.
 */
#include "colour/T7NCMGrading.h"

#include <cmath>

#include "colour/ResultPictures.h"
#include "colour/T7NGUI.h"
#include "platform/Appearance.h"
#include "platform/Errors.h"
#include "texts/Translations.h"

namespace T7NCM {

namespace {

// The six result-picture lists, in the order the start-up builds them.
enum PictureList { kNoChangeLight, kNoChangeDark, kUpArrowsLight, kUpArrowsDark, kDownArrowsLight, kDownArrowsDark };

// The lists are created on the first call, so no icon container exists during static
// initialisation. Callers get a reference to the shared list, which is how building and clearing
// reach it; no lock guards the contents.
QList<QIcon>& pictureList(PictureList which) {
  static QList<QIcon> lists[6];
  return lists[which];
}

}  // namespace

DEResults calculatePassFail(double value, double tolerance) {
  // Written as a negation so that a NaN tolerance also gives None, along with zero and negative
  // ones.
  if (!(tolerance > 0.0)) return DEResults::None;
  // A value within 0.15 of its tolerance, on either side, is too close to call. Values and
  // tolerances are decimals typed or shown with two places; the gap is compared at that scale
  // so that 3.65 against 3.5 (0.1499999... in binary) is the fail the user sees, not a caution.
  const double gap = std::round(std::fabs(value - tolerance) * 1e9) / 1e9;
  if (gap < 0.15) return DEResults::Caution;
  // Equal values never get here, as their gap of 0 is a caution. Against 3.5, 3.35 passes and 3.4
  // is still a caution.
  return value < tolerance ? DEResults::Pass : DEResults::Fail;
}

// Fail outranks Caution, which outranks Pass. None entries are ignored, so None comes back only
// for an empty list or one without any grade.
DEResults worstCaseResult(const QList<DEResults>& results) {
  bool caution = false, pass = false;
  for (DEResults result : results) {
    if (result == DEResults::Fail) return DEResults::Fail;
    caution = caution || result == DEResults::Caution;
    pass = pass || result == DEResults::Pass;
  }
  return caution ? DEResults::Caution : pass ? DEResults::Pass : DEResults::None;
}

qint64 DEResultToInteger(DEResults result) {
  const qint64 code = qint64(result);
  return code >= 1 && code <= 3 ? code : 0;
}

// Codes outside 1 to 3 become None, so a stored number is never cast to a grade unchecked.
DEResults integerToDeResults(qint64 code) { return code >= 1 && code <= 3 ? DEResults(code) : DEResults::None; }

QString DEResultToString(DEResults result) {
  switch (result) {
    case DEResults::Pass: return Translations::kPass();
    case DEResults::Fail: return Translations::kFail();
    case DEResults::Caution: return Translations::kCaution();
    default: return {};
  }
}

QColor DEResultToColor(DEResults result, bool contrast) {
  switch (result) {
    case DEResults::Pass: return T7NGUI::themeColor(contrast ? T7NGUI::ColorPassContrast() : T7NGUI::ColorPass());
    case DEResults::Fail: return T7NGUI::themeColor(contrast ? T7NGUI::ColorFailContrast() : T7NGUI::ColorFail());
    case DEResults::Caution: return T7NGUI::themeColor(contrast ? T7NGUI::ColorCautionContrast() : T7NGUI::ColorCaution());
    case DEResults::None: return contrast ? QColor(1, 1, 1) : QColor(254, 254, 254);
  }
  // Reached only by a value outside the four enumerators.
  return QColor(0, 0, 0);
}

QIcon getCorrectionIcon(int direction, DEResults result) {
  if (result == DEResults::None) return {};
  const bool dark = Appearance::isDarkMode();
  PictureList which;
  switch (direction) {
    case -1: which = dark ? kDownArrowsDark : kDownArrowsLight; break;
    case 0: which = dark ? kNoChangeDark : kNoChangeLight; break;
    case 1: which = dark ? kUpArrowsDark : kUpArrowsLight; break;
    default: return {};
  }
  // The index must match the order in which buildResultPictureLists fills every list: pass,
  // caution, fail. Direction 1 with Caution in dark mode gives entry 1 of kUpArrowsDark, the amber
  // arrow.
  int index;
  switch (result) {
    case DEResults::Pass: index = 0; break;
    case DEResults::Caution: index = 1; break;
    case DEResults::Fail: index = 2; break;
    default: return {};
  }
  const QList<QIcon>& pictures = pictureList(which);
  if (index >= pictures.size())
    throw OutOfBoundsException(QStringLiteral("The result pictures have not been loaded."));
  return pictures[index];
}

const QList<QIcon>& NoChangeLight() { return pictureList(kNoChangeLight); }
const QList<QIcon>& NoChangeDark() { return pictureList(kNoChangeDark); }
const QList<QIcon>& UpArrowsLight() { return pictureList(kUpArrowsLight); }
const QList<QIcon>& UpArrowsDark() { return pictureList(kUpArrowsDark); }
const QList<QIcon>& DownArrowsLight() { return pictureList(kDownArrowsLight); }
const QList<QIcon>& DownArrowsDark() { return pictureList(kDownArrowsDark); }

// Each assignment replaces the whole list, so a repeated call does not add duplicates.
void buildResultPictureLists() {
  pictureList(kNoChangeLight) = {colorbargreenpasslx1(), colorbarambernodirectionlx1(), colorbarredXlx1()};
  pictureList(kNoChangeDark) = {colorbargreenpassx1(), colorbarambernodirectiondx1(), colorbarredXx1()};
  pictureList(kUpArrowsLight) = {colorbargreenarrowlx1(), colorbaramberarrowlx1(), colorbarredXlx1()};
  pictureList(kUpArrowsDark) = {colorbargreenarrowx1(), colorbaramberarrowx1(), colorbarredXx1()};
  pictureList(kDownArrowsLight) = {colorbargreenarrowdownlx1(), colorbaramberarrowdownlx1(), colorbarredXldown1x()};
  pictureList(kDownArrowsDark) = {colorbargreenarrowdownx1(), colorbaramberarrowdownx1(), colorbarredXddown1x()};
}

// After this, getCorrectionIcon throws for a graded result with a valid direction until the lists
// are built again.
void clearResultPictureLists() {
  for (PictureList which : {kNoChangeLight, kNoChangeDark, kUpArrowsLight, kUpArrowsDark, kDownArrowsLight,
                            kDownArrowsDark})
    pictureList(which).clear();
}

}  // namespace T7NCM
