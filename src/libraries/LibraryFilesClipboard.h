#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <memory>
#include <optional>

class CMColor;
class SpotColorLibrary;

// The colour clipboard text: a tab-separated table of library colours, one line per colour, a
// header of 40 fields first; written for a spreadsheet or for pasting back into a library.
// Numbers are written and read in the given (the user's) locale, so that a copy pastes back.
namespace LibraryFilesClipboard {

// The header, then per colour its name (tabs and line breaks in it as blanks) and L*, a*, b*:
// a Lab colour's own, a spectral colour's under the illuminant and observer, followed by its
// reflectances. Lines end "\n", the last without one.
QString colourClipboardText(const QList<std::shared_ptr<CMColor>>& colours, const QString& illuminant,
                            const QString& observer, const QLocale& locale);

// One line of four fields: a name that is not blank, then L*, a*, b* as finite numbers.
struct PastedLab {
  QString name;  // trimmed
  double L = 0;
  double a = 0;
  double b = 0;
};
// The most lines a paste reads: a setting ("pastelinelimit", 10,000 unless set), since reading and
// storing a line takes its time on the user-interface thread. Only a limit of 1 or more is taken.
inline constexpr const char* kPasteLineLimitSetting = "pastelinelimit";
qint64 pasteLineLimit();
void setPasteLineLimit(qint64 lines);
// Whether the text holds more lines that are not blank than a paste reads.
bool exceedsPasteLineLimit(const QString& text);

// The Lab lines of a pasted text, in order; every other line is passed over. None when the
// text holds no line that is not blank.
std::optional<QList<PastedLab>> readPastedLines(const QString& text, const QLocale& locale);

// Illuminant, observer and measurement condition of pasted colours: the library's first
// colour's, or, when one of them is blank, all three of the current tolerance set.
struct PasteConditions {
  QString illuminant;
  QString observer;
  QString measurementMode;
};
PasteConditions pasteConditions(const SpotColorLibrary& library);

// Adds one Lab colour per line under the paste conditions. A workspace library stores each on
// the portal before the next, and a line it refuses does not stop the others; a local library
// stores all of them or, when that fails, none. The reason of the first refusal (a blank one
// when the library gave none); none when every line was stored.
std::optional<QString> addPastedColours(SpotColorLibrary& library, const QList<PastedLab>& lines);

}  // namespace LibraryFilesClipboard
