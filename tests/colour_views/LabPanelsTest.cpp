#include <QLocale>
#include <cmath>

#include "colour/cmDensity.h"
#include "colour/T7NCMColorimetry.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour_views/ColorContainer.h"
#include "colour_views/ColorContainerGray.h"
#include "support/GraphsTestSupport.h"
#include "texts/Translations.h"

namespace {

using Modes = ColorContainer::Modes;

// Both panels at their design size, in English number forms unless a test switches to German.
class LabPanelsTest : public GraphsTest {
protected:
  void SetUp() override {
    GraphsTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void TearDown() override {
    QLocale::setDefault(mLocale);
    GraphsTest::TearDown();
  }
  static void useGerman() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

  // Row i as shown: whole part with separator and decimals.
  static std::pair<QString, QString> row(const ColorContainer& panel, int i) {
    return {panel.labValues[i].Text, panel.labValues[i + 6].Text};
  }
  static QColor textOf(const PaintedLabel& label) { return T7NGUI::themeColor(label.TextColor); }
  static QImage painted(QWidget& panel) {
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    panel.render(&image);
    return image;
  }

  ColorContainer panel;
  ColorContainerGray gray;

private:
  QLocale mLocale;
};

TEST_F(LabPanelsTest, ValuesAreSplitAtTheLocalesSeparatorWithTwoDecimals) {
  struct Case {
    double a;
    QString whole, decimals;
  };
  const Case cases[] = {
      {-3.2, "-3.", "20"},   {12.345, "12.", "35"},  {-0.004, "0.", "00"},  // rounds to zero: no minus
      {-255, "N/A", ""},     {-254.999, "-255.", "00"}, {std::nan(""), "N/A", ""},
      {1e308, "N/A", ""},
  };
  for (const Case& c : cases) {
    panel.setLabValue(spotAt(52.346, c.a, 0), Modes::ColorInfo);
    EXPECT_EQ(row(panel, 1), std::make_pair(c.whole, c.decimals)) << "a* " << c.a;
  }
  panel.setLabValue(spotAt(52.346, 0, 0), Modes::ColorInfo);
  EXPECT_EQ(row(panel, 0), std::make_pair(QString("52."), QString("35")));
  EXPECT_EQ(row(panel, 3), std::make_pair(QString("0."), QString("00"))) << "C* of a neutral";
  EXPECT_EQ(row(panel, 4), std::make_pair(QString("0."), QString("00"))) << "hº of a neutral";
  EXPECT_EQ(row(panel, 5), std::make_pair(QString("0."), QString("00"))) << "colour info reads no density";
  EXPECT_EQ(panel.ReferenceLabel.Text, Translations::kColorInfo());
  EXPECT_EQ(panel.lablabel[4].Text, QString::fromUtf8("h\u00BA"));

  useGerman();
  panel.setLabValue(spotAt(52.346, -3.2, 0), Modes::ColorInfo);
  EXPECT_EQ(row(panel, 0), std::make_pair(QString("52,"), QString("35")));
  EXPECT_EQ(row(panel, 1), std::make_pair(QString("-3,"), QString("20")));
}

TEST_F(LabPanelsTest, CardTakesTheShownColourAndTheTextThatReadsBestOnIt) {
  const auto light = spotAt(70.01, 10, 10);
  panel.setLabValue(light, Modes::Reference);
  EXPECT_EQ(panel.ReferenceLabel.Text, Translations::kReference());
  EXPECT_EQ(T7NGUI::themeColor(panel.colorSample), T7NCM::ScreenSimulation(light->ReferenceLab()));
  EXPECT_EQ(panel.Reference2.Text, "");
  EXPECT_EQ(row(panel, 5).first, "N/A") << "a process Lab has no density";

  // Black or white, whichever stands out more: near-white on orange or sand read at 2.1 to 2.8:1.
  const struct {
    double L, a, b;
    QColor text;
  } cases[] = {{70.01, 10, 10, rgb(0, 0, 0)},  {70, 20, 60, rgb(0, 0, 0)},  {62, 42, 55, rgb(0, 0, 0)},
               {55, -37, -50, rgb(0, 0, 0)},   {30, 0, -40, rgb(255, 255, 255)}, {45, 70, -5, rgb(255, 255, 255)}};
  for (const auto& c : cases) {
    panel.setLabValue(spotAt(c.L, c.a, c.b), Modes::Reference);
    EXPECT_RGB(textOf(panel.ReferenceLabel), c.text) << c.L << " " << c.a << " " << c.b;
    EXPECT_RGB(textOf(panel.labValues[11]), c.text) << c.L << " " << c.a << " " << c.b;
  }
}

TEST_F(LabPanelsTest, DensitiesOfReferenceAndSampleInTheReferencesChannel) {
  auto patch = ColorBarPatchDefinition::CreateGenericReference(orange(1.0), 100);
  patch->setSampleValue(orange(1.2));
  const auto reference = patch->GetReferenceDensity(), sample = patch->GetSampleDensity();
  ASSERT_TRUE(reference && sample);
  const auto shown = [](double value) { return QString::number(T7NCM::roundTo(value, 100), 'f', 2); };

  panel.setLabValue(patch, Modes::Reference);
  EXPECT_EQ(row(panel, 5).first + row(panel, 5).second, shown(reference->Density()));
  panel.setLabValue(patch, Modes::Sample);
  EXPECT_EQ(row(panel, 5).first + row(panel, 5).second, shown(sample->Density(reference->Channel)));
  panel.setLabValue(patch, Modes::Delta);
  EXPECT_EQ(row(panel, 5).first + row(panel, 5).second,
            shown(sample->Density(reference->Channel) - reference->Density()));
  EXPECT_EQ(panel.lablabel[5].Text, QString::fromUtf8("\u2206Den"));
}

TEST_F(LabPanelsTest, MissingValuesReadNotAvailableOnAPlainCard) {
  const QColor black = T7NGUI::themeColor(T7NGUI::SmartBlack());
  struct Case {
    const char* what;
    Patch patch;
    Modes mode;
  };
  const Case cases[] = {
      {"no patch", nullptr, Modes::Sample},
      {"a patch without sample", spotAt(50, 10, 10), Modes::Sample},
      {"a simulated reference", spotPatch("Tint", 50), Modes::Reference},
      {"no patch in delta mode", nullptr, Modes::Delta},
  };
  for (const Case& c : cases) {
    panel.setLabValue(c.patch, c.mode);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(row(panel, i), std::make_pair(QString("N/A"), QString())) << c.what;
    EXPECT_EQ(panel.colorSample, T7NGUI::SmartWhite()) << c.what;
    EXPECT_RGB(textOf(panel.labValues[0]), black);
    EXPECT_EQ(panel.Reference2.Text, "") << c.what;
  }
  EXPECT_EQ(panel.ReferenceLabel.Text, Translations::kDeltaInfo());
  EXPECT_EQ(panel.lablabel[0].Text, QString::fromUtf8("\u2206L*"));
  panel.setLabValue(nullptr, Modes::Reference);
  EXPECT_EQ(panel.lablabel[0].TextColor, T7NGUI::SmartBlack()) << "follows the appearance";
}

TEST_F(LabPanelsTest, DeltaRowsCaptionAndToleranceOfThePatch) {
  auto patch = spotAt(50, std::cos(T7NCM::Radians(10)) * 20, std::sin(T7NCM::Radians(10)) * 20);
  measure(patch, lab(51.5, std::cos(T7NCM::Radians(350)) * 22, std::sin(T7NCM::Radians(350)) * 22), Results::Caution);
  current()->DeltaEType = T7NCM::DeltaETypes::CIE2000;
  patch->computedDE = 1.234;
  panel.setLabValue(patch, Modes::Delta);
  EXPECT_EQ(row(panel, 0), std::make_pair(QString("1."), QString("50")));
  EXPECT_EQ(row(panel, 3), std::make_pair(QString("2."), QString("00")));
  EXPECT_EQ(row(panel, 4), std::make_pair(QString("-20."), QString("00"))) << "sample minus reference hue";
  EXPECT_EQ(panel.ReferenceLabel.Text, "CIE2000 1.23");
  EXPECT_EQ(panel.Reference2.Text, QString::fromUtf8("\u2264 3.0"));

  useGerman();
  patch->computedDE = -255;
  panel.setLabValue(patch, Modes::Delta);
  EXPECT_EQ(panel.ReferenceLabel.Text, "CIE2000 N/A");
  EXPECT_EQ(panel.Reference2.Text, QString::fromUtf8("\u2264 3,0"));

  auto blackTint = gradedPatch(Types::Black, Results::Pass, 1, 50);
  panel.setLabValue(blackTint, Modes::Delta);
  EXPECT_EQ(panel.ReferenceLabel.Text, QString::fromUtf8("w\u2206L \u2264 3,00"));
  EXPECT_EQ(panel.Reference2.Text, "") << "a tint has no tolerance of its own";
}

TEST_F(LabPanelsTest, DeltaCardInTheColoursOfTheResult) {
  struct Case {
    Results result;
    QColor fill, text;
  };
  const Case cases[] = {{Results::Fail, rgb(206, 0, 0), rgb(254, 254, 254)},
                        {Results::Caution, rgb(217, 142, 0), rgb(1, 1, 1)},
                        {Results::Pass, rgb(20, 142, 2), rgb(254, 254, 254)},
                        {Results::None, rgb(254, 254, 254), rgb(1, 1, 1)}};
  for (const Case& c : cases) {
    panel.setLabValue(gradedPatch(Types::Spot, c.result, 1), Modes::Delta);
    EXPECT_RGB(T7NGUI::themeColor(panel.colorSample), c.fill);
    EXPECT_RGB(textOf(panel.ReferenceLabel), c.text);
    EXPECT_RGB(textOf(panel.labValues[3]), c.text);
    gray.setLabValue(lab(50, 0, 0), lab(51, 0, 0), c.result, 1, 1);
    EXPECT_RGB(T7NGUI::themeColor(gray.colorSample), c.fill);
    EXPECT_RGB(textOf(gray.lablabel[0]), c.text);
    EXPECT_RGB(textOf(gray.Status), c.fill) << "the status word is not meant to show";
    EXPECT_EQ(gray.Status.Text, T7NCM::DEResultToString(c.result));
  }
}

TEST_F(LabPanelsTest, ValuesShownBeforeTheFirstOpeningKeepTheirReadableText) {
  Appearance::setDarkModeOverride(true);
  panel.setLabValue(gradedPatch(Types::Spot, Results::None, 1), Modes::Delta);
  gray.setLabValue(lab(50, 0, 0), lab(51, 0, 0), Results::None, 1, 1);
  panel.show();
  gray.show();
  QApplication::processEvents();
  EXPECT_RGB(textOf(panel.labValues[3]), rgb(1, 1, 1)) << "dark text on the white card, not the theme's white";
  EXPECT_RGB(textOf(gray.lablabel[0]), rgb(1, 1, 1));
}

TEST_F(LabPanelsTest, OverrideLabelIsTheCaptionUntilAPatchSaysOtherwise) {
  panel.overrideLabel = "Press proof";
  const std::tuple<Modes, Patch, QString> cases[] = {
      {Modes::Reference, spotAt(50, 0, 0), "Press proof"},
      {Modes::Sample, nullptr, "Press proof"},
      {Modes::Delta, nullptr, "Press proof"},
      {Modes::Delta, gradedPatch(Types::Spot, Results::Pass, 1), "CIE76 1.00"},
      {Modes::ColorInfo, spotAt(50, 0, 0), Translations::kColorInfo()},
  };
  for (const auto& [mode, patch, caption] : cases) {
    panel.setLabValue(patch, mode);
    EXPECT_EQ(panel.ReferenceLabel.Text, caption) << int(mode);
  }
}

TEST_F(LabPanelsTest, RowsAreCentredOnTheWidth) {
  struct Case {
    int width, name, whole, decimals, grayName, grayValue;
  };
  const Case cases[] = {{160, 18, 70, 110, 16, 70}, {161, 18, 70, 110, 16, 70}, {189, 32, 84, 124, 30, 84},
                        {100, -12, 40, 80, -14, 40}};
  for (const Case& c : cases) {
    panel.resize(c.width, 265);
    gray.resize(c.width, 265);
    painted(panel);  // delivers the resize
    painted(gray);
    EXPECT_EQ(panel.lablabel[1].Left, c.name) << c.width;
    EXPECT_EQ(panel.labValues[1].Left, c.whole) << c.width;
    EXPECT_EQ(panel.labValues[7].Left, c.decimals) << c.width;
    EXPECT_EQ(panel.ReferenceLabel.Width, c.width - 4) << "the caption follows the width";
    EXPECT_EQ(gray.lablabel[4].Left, c.grayName) << c.width;
    EXPECT_EQ(gray.labValues[4].Left, c.grayValue) << c.width;
  }
  panel.lablabel[1].Left = 0;
  panel.resize(101, 265);
  panel.resize(100, 265);
  painted(panel);
  EXPECT_EQ(panel.lablabel[1].Left, 0) << "an unchanged width moves nothing";
}

TEST_F(LabPanelsTest, PanelPaintsItsCardAndTextsOnScreenAndInThePicture) {
  showAndWait(panel);
  panel.setLabValue(spotAt(30, 40, 20), Modes::Reference);
  const QColor fill = T7NGUI::themeColor(panel.colorSample);
  const QImage screen = painted(panel);
  EXPECT_RGB(pixelAt(screen, 8, 245), fill);
  EXPECT_RGB(pixelAt(screen, 80, 263), T7NGUI::themeColor(T7NGUI::SmartBlack())) << "the outline leaves the last row";
  const QRect caption = extentOfColour(screen, QRect(0, 8, 160, 24), rgb(245, 245, 245), 40);
  ASSERT_TRUE(caption.isValid());
  EXPECT_GE(caption.top(), 11) << "on screen the text is centred in its box";

  const QImage picture = panel.toPicture();
  EXPECT_EQ(picture.size(), panel.size());
  EXPECT_RGB(pixelAt(picture, 80, 0), rgb(0, 0, 0));
  EXPECT_RGB(pixelAt(picture, 80, 1), rgb(0, 0, 0)) << "a pen of 2 in pure black";
  EXPECT_RGB(pixelAt(picture, 8, 245), fill);
  const QRect top = extentOfColour(picture, QRect(0, 8, 160, 24), rgb(245, 245, 245), 40);
  ASSERT_TRUE(top.isValid());
  EXPECT_LT(top.top(), caption.top()) << "in the picture the text starts at the top of its box";

  ColorContainer fresh;
  EXPECT_RGB(pixelAt(fresh.toPicture(), 8, 245), T7NGUI::themeColor(T7NGUI::SmartWhite()));
}

TEST_F(LabPanelsTest, EmptyCardsFollowTheDarkAppearance) {
  Appearance::setDarkModeOverride(true);
  showAndWait(panel);
  showAndWait(gray);
  EXPECT_RGB(pixelAt(painted(panel), 8, 245), T7NGUI::themeColor(T7NGUI::SmartWhite()));
  EXPECT_TRUE(extentOfColour(painted(panel), QRect(0, 60, 160, 30), rgb(255, 255, 255), 40).isValid())
      << "the row names in SmartBlack's dark value";
  EXPECT_RGB(pixelAt(painted(gray), 8, 245), rgb(0, 0, 0));
  EXPECT_RGB(textOf(gray.ReferenceLabel), rgb(255, 255, 255));
  EXPECT_RGB(pixelAt(gray.toPicture(), 8, 245), rgb(0, 0, 0)) << "the picture takes the same default";
}

TEST_F(LabPanelsTest, GrayDifferencesAndWeightedValues) {
  struct Case {
    double sampleL, weightedCH, weightedL;
    QString dL, wCH, wL;
  };
  const Case cases[] = {
      {50.004, -255, -1000, "0.00", "N/A", "N/A"},
      {51.236, -254.999, -1.0, "1.24", "-255.00", "-1.00"},
      {49.996, 0.004, -0.004, "0.00", "0.00", "0.00"},
  };
  for (const Case& c : cases) {
    gray.setLabValue(lab(50, 1, -1), lab(c.sampleL, 1.5, -1), Results::Pass, c.weightedCH, c.weightedL);
    EXPECT_EQ(gray.labValues[0].Text, c.dL);
    EXPECT_EQ(gray.labValues[1].Text, "0.50");
    EXPECT_EQ(gray.labValues[2].Text, "0.00");
    EXPECT_EQ(gray.labValues[3].Text, c.wCH);
    EXPECT_EQ(gray.labValues[4].Text, c.wL);
  }
  useGerman();
  gray.setLabValue(lab(50, 1, -1), lab(51.236, 1.5, -1), Results::Pass, 2.5, 1);
  EXPECT_EQ(gray.labValues[0].Text, "1,24");

  gray.setLabValue(nullptr, lab(51, 0, 0), Results::Fail, 1, 1);
  for (const PaintedLabel& value : gray.labValues) EXPECT_EQ(value.Text, "N/A");
  EXPECT_EQ(gray.Status.Text, "N/A");
  EXPECT_EQ(gray.colorSample, T7NGUI::SmartWhite());
  EXPECT_EQ(gray.Status.TextColor, T7NGUI::SmartBlack());
  EXPECT_EQ(gray.lablabel[3].TextColor, T7NGUI::SmartBlack());
}

TEST_F(LabPanelsTest, GrayPanelHidesItsStatusWordAndPaintsItsPicture) {
  showAndWait(gray);
  gray.setLabValue(lab(50, 0, 0), lab(53, 0, 0), Results::Fail, 4, 3);
  const QColor fail = rgb(206, 0, 0);
  const QImage screen = painted(gray);
  EXPECT_RGB(pixelAt(screen, 8, 245), fail);
  const QRect statusBox(2, 31, 156, 20);
  EXPECT_FALSE(extentOfColour(screen, statusBox, rgb(254, 254, 254), 60).isValid()) << "no status word to see";
  EXPECT_TRUE(extentOfColour(screen, QRect(0, 55, 160, 30), rgb(254, 254, 254), 60).isValid()) << "∆L* is";
  const QImage picture = gray.toPicture();
  EXPECT_RGB(pixelAt(picture, 80, 1), rgb(0, 0, 0));
  EXPECT_FALSE(extentOfColour(picture, statusBox, rgb(254, 254, 254), 60).isValid());
}

}  // namespace
