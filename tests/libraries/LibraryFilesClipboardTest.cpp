// The colour clipboard text: what a copy writes, which pasted lines are taken, and that a copy
// pastes back to the same numbers in every locale.
#include <cmath>
#include <limits>

#include "libraries/LibraryFilesClipboard.h"
#include "LibraryFilesFixture.h"

using namespace LibraryFilesClipboard;

namespace {

class LibraryFilesClipboardTest : public LibraryFilesTest {
protected:
  static QStringList lines(const QString& text) { return text.split('\n'); }
  static QStringList fields(const QString& line) { return line.split('\t'); }
};

TEST_F(LibraryFilesClipboardTest, ACopyWritesTheHeaderThenOneLinePerColourInTheLocale) {
  auto paper = spectral("Paper", 0.5);
  const QString text = colourClipboardText({lab(" Red\tInk\n2 ", 50.5, -10.25, 3), paper,
                                            lab("Dark", std::numeric_limits<double>::quiet_NaN())},
                                           "D50", "2", QLocale(QLocale::German, QLocale::Germany));
  EXPECT_FALSE(text.contains('\r'));
  EXPECT_FALSE(text.endsWith('\n'));
  const QStringList all = lines(text);
  ASSERT_EQ(all.size(), 4);
  const QStringList header = fields(all[0]);
  ASSERT_EQ(header.size(), 40);
  EXPECT_EQ(header.mid(0, 5), QStringList({"name", "L*", "a*", "b*", "380_nm"}));
  EXPECT_EQ(header.last(), "730_nm");
  EXPECT_EQ(fields(all[1]), QStringList({" Red Ink 2 ", "50,5", "-10,25", "3"}));
  const QStringList spectralLine = fields(all[2]);
  ASSERT_EQ(spectralLine.size(), 40);
  EXPECT_EQ(spectralLine[4], "0,5");
  EXPECT_EQ(spectralLine[5], "0,501");
  EXPECT_EQ(fields(all[3])[1], "NaN");
}

TEST_F(LibraryFilesClipboardTest, ASpectralColoursLabFollowsTheSettingsButItsReflectancesDoNot) {
  auto paper = spectral("Paper", 0.3);
  const QStringList underD50 = fields(lines(colourClipboardText({paper, lab("Red")}, "D50", "2", QLocale::c()))[1]);
  const QStringList underD65 = fields(lines(colourClipboardText({paper, lab("Red")}, "D65", "10", QLocale::c()))[1]);
  EXPECT_NE(underD50.mid(1, 3), underD65.mid(1, 3));
  EXPECT_EQ(underD50.mid(4), underD65.mid(4));
  EXPECT_EQ(lines(colourClipboardText({paper, lab("Red")}, "D50", "2", QLocale::c()))[2],
            lines(colourClipboardText({paper, lab("Red")}, "D65", "10", QLocale::c()))[2]);
}

TEST_F(LibraryFilesClipboardTest, ACopyPastesBackToTheSameNumbersInEveryLocale) {
  const QList<std::shared_ptr<CMColor>> colours{lab("Red", 53.123456789012345, -0.1, 1234.5), lab("Tiny", 1e-7, 2e21, -0.5),
                                                lab("Grey", 50, 0, 0)};
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France),
                                QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Hindi, QLocale::India)}) {
    const auto pasted = readPastedLines(colourClipboardText(colours, "D50", "2", locale), locale);
    ASSERT_TRUE(pasted) << locale.name().toStdString();
    ASSERT_EQ(pasted->size(), colours.size()) << locale.name().toStdString();
    for (qsizetype i = 0; i < colours.size(); ++i) {
      EXPECT_EQ((*pasted)[i].name, colours[i]->name.trimmed());
      EXPECT_EQ(QList<double>({(*pasted)[i].L, (*pasted)[i].a, (*pasted)[i].b}), colours[i]->GetCoordinates())
          << locale.name().toStdString() << " " << colours[i]->name.toStdString();
    }
  }
}

TEST_F(LibraryFilesClipboardTest, APasteTakesOnlyLinesOfANameAndThreeFiniteNumbers) {
  const QString text = "  \r\n"
                       "name\tL*\ta*\tb*\r\n"
                       "  Red  \t50\t60\t30\r"
                       "Three\t1\t2\n"
                       "Five\t1\t2\t3\t4\n"
                       " \t1\t2\t3\n"
                       "Word\t1\tten\t3\n"
                       "NotANumber\tnan\t2\t3\n"
                       "Huge\t1e400\t2\t3\n"
                       "Infinite\t1\tinf\t3\n"
                       "Grouped\t1,000\t2\t3\n"
                       "\n\n"
                       "Blue\t-1.5e1\t+2\t3.25  \n  ";
  const auto pasted = readPastedLines(text, QLocale(QLocale::English, QLocale::UnitedStates));
  ASSERT_TRUE(pasted);
  ASSERT_EQ(pasted->size(), 2);
  EXPECT_EQ((*pasted)[0].name, "Red");
  EXPECT_EQ((*pasted)[1].name, "Blue");
  EXPECT_EQ(QList<double>({(*pasted)[1].L, (*pasted)[1].a, (*pasted)[1].b}), QList<double>({-15, 2, 3.25}));

  // A copy made where the point is the decimal separator pastes where the comma is.
  const auto fromElsewhere = readPastedLines("Red\t50.5\t-1.25\t3", QLocale(QLocale::German, QLocale::Germany));
  ASSERT_TRUE(fromElsewhere && fromElsewhere->size() == 1);
  EXPECT_EQ(fromElsewhere->first().L, 50.5);

  EXPECT_FALSE(readPastedLines(" \r\n\t\n ", QLocale::c()));
  EXPECT_FALSE(readPastedLines("", QLocale::c()));
  const auto spectralOnly = readPastedLines(colourClipboardText({spectral("Paper")}, "D50", "2", QLocale::c()), QLocale::c());
  ASSERT_TRUE(spectralOnly);
  EXPECT_TRUE(spectralOnly->isEmpty());
}

TEST_F(LibraryFilesClipboardTest, APasteIsBoundedByItsLinesThatAreNotBlank) {
  setPasteLineLimit(2);
  const struct {
    const char* text;
    bool exceeds;
  } cases[] = {
      {"Red\t1\t2\t3\nBlue\t1\t2\t3", false},
      {"Red\t1\t2\t3\r\n \r\n\t\nBlue\t1\t2\t3\n\n", false},
      {"Red\t1\t2\t3\nBlue\t1\t2\t3\nGreen", true},
      {"a\rb\rc", true},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(exceedsPasteLineLimit(c.text), c.exceeds) << c.text;
  setPasteLineLimit(0);  // not taken
  EXPECT_EQ(pasteLineLimit(), 2);
  setPasteLineLimit(10000);
}

TEST_F(LibraryFilesClipboardTest, PastedColoursTakeTheFirstColoursConditionsOrAllThreeOfTheToleranceSet) {
  auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
  tolerances->defaultIll = "D65";
  tolerances->DefaultObs = "10";
  tolerances->defaultMCondition = T7NCM::MeasurementModes::M2;
  T7NCM::setDefaultTolerance(tolerances);

  auto first = lab("First", 50, 0, 0, "F2", "2");
  first->MeasurementMode = "M1";
  auto blankObserver = lab("Blank", 50, 0, 0, "F2", " ");
  struct Case {
    QList<std::shared_ptr<CMColor>> colours;
    QString illuminant, observer, mode;
  };
  for (const Case& c : {Case{{}, "D65", "10", "M2"}, Case{{first, lab("Second", 1, 1, 1, "D50", "2")}, "F2", "2", "M1"},
                        Case{{blankObserver}, "D65", "10", "M2"}}) {
    SpotColorLibrary library;
    library.Colors = c.colours;
    const PasteConditions found = pasteConditions(library);
    EXPECT_EQ(found.illuminant, c.illuminant);
    EXPECT_EQ(found.observer, c.observer);
    EXPECT_EQ(found.measurementMode, c.mode);
  }
}

}  // namespace
