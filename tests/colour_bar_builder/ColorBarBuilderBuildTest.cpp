// The builder's CMYK build page: slider and value field kept in step, the preview of the build's
// colour, and the press with its checks of name, substrate and process value. With them, the
// profile check that the grey and build pages share.
#include <QLocale>
#include <QSignalSpy>
#include <cmath>

#include "BuilderHostFixture.h"
#include "ProcessPageMessages.h"
#include "colour/CMCMYK.h"
#include "colour/CMLab.h"
#include "colour/T7NCMProfiles.h"
#include "model/ColorBarPatchDefinition.h"

namespace {

using ProcessPageMessages::duplicateValue;
using Types = ColorBarPatchDefinition::PatchTypes;

struct Inks {
  int c, m, y, k;
};

class ColorBarBuilderBuildTest : public BuilderHostTest {
protected:
  void SetUp() override {
    BuilderHostTest::SetUp();
    if (HasFatalFailure()) return;
    choose(Builder::kBuildRow);
  }

  // Types the text into the field and confirms it with Return, as the user does.
  static void type(CMYKField* field, const QString& text) {
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
  }
  void enter(const Inks& inks, const QString& name) {
    type(builder->CyanValue(), QString::number(inks.c));
    type(builder->MagentaValue(), QString::number(inks.m));
    type(builder->YellowValue(), QString::number(inks.y));
    type(builder->BlackValue(), QString::number(inks.k));
    builder->BuildName()->setText(name);
  }
  QList<int> fieldValues() const {
    return {builder->CyanValue()->value(), builder->MagentaValue()->value(), builder->YellowValue()->value(),
            builder->BlackValue()->value()};
  }
  QList<int> sliderValues() const {
    return {builder->CyanSlider()->value(), builder->MagentaSlider()->value(), builder->YellowSlider()->value(),
            builder->BlackSlider()->value()};
  }
  // The colour the preview paints, read from its pixels.
  QColor previewPixel() const {
    const QImage shown = builder->BuildSimulation()->grab().toImage();
    return shown.pixelColor(shown.rect().center());
  }
};

TEST_F(ColorBarBuilderBuildTest, ASliderAndItsFieldFollowEachOtherInOneRound) {
  QSignalSpy fieldChanges(builder->CyanValue(), &CMYKField::ValueChanged);
  QSignalSpy sliderChanges(builder->CyanSlider(), &QSlider::valueChanged);
  builder->CyanSlider()->setValue(35);  // as a drag reports each step
  EXPECT_EQ(builder->CyanValue()->value(), 35);
  EXPECT_EQ(builder->CyanValue()->text(), "35");
  EXPECT_EQ(fieldChanges.count(), 1);
  EXPECT_EQ(sliderChanges.count(), 1);

  fieldChanges.clear();
  sliderChanges.clear();
  type(builder->CyanValue(), "60");
  EXPECT_EQ(builder->CyanSlider()->value(), 60);
  EXPECT_EQ(sliderChanges.count(), 1);
  EXPECT_EQ(fieldChanges.count(), 2) << "its change, then its validation";
}

// What reads as a percentage is taken, "50%" too; the rest is told, naming the ink and what it
// keeps, and the field and its slider stay at the value before.
TEST_F(ColorBarBuilderBuildTest, TypedValuesBecomeWholePercentagesAndTheRestIsTold) {
  struct Case {
    QString typed;
    int value;
    bool told;
  };
  const Case cases[] = {{"12.4", 12, false}, {"12.5", 13, false}, {"", 0, false},       {"  ", 0, false},
                        {"50%", 50, false},  {"-7", 50, true},    {"abc", 50, true},    {"nan", 50, true},
                        {"1e308", 50, true}, {"-1e308", 50, true}, {"inf", 50, true},   {"1e999", 50, true},
                        {"120", 50, true},   {"40", 40, false},   {"100", 100, false}};
  for (const Case& test : cases) {
    type(builder->MagentaValue(), "50");
    takeMessages();
    type(builder->MagentaValue(), test.typed);
    EXPECT_EQ(builder->MagentaValue()->value(), test.value) << test.typed.toStdString();
    EXPECT_EQ(builder->MagentaSlider()->value(), test.value) << test.typed.toStdString();
    // The field never shows a number the build does not take.
    EXPECT_EQ(builder->MagentaValue()->text(), QString::number(test.value)) << test.typed.toStdString();
    const QStringList told = takeMessages();
    if (test.told) {
      EXPECT_EQ(told, QStringList{"Ink not changed: \"" + test.typed.trimmed() +
                                  "\" is no ink percentage. Type a whole number from 0 to 100, such as 40; until "
                                  "then the magenta ink stays 50%."});
    } else {
      EXPECT_TRUE(told.isEmpty()) << test.typed.toStdString() << told.join('\n').toStdString();
    }
  }
}

// Each ink field typed key by key, in a point locale and a comma locale: the text stays as typed
// until Return or leaving the field, either separator gives the tenth whatever the locale, a
// separator before three digits is a decimal one too (no one groups a percentage), and a value
// over 100, or one grouped, is refused and the value before stays.
TEST_F(ColorBarBuilderBuildTest, InkFieldsTakeTypedNumbersWithEitherSeparatorInEitherLocale) {
  struct Case {
    const char* typed;
    int value;
    bool leave;  // ends the typing by leaving the field, else by Return
  };
  const Case cases[] = {{"2.5", 3, false},   {"2,5", 3, true},    {"25", 25, false},   {"2.4", 2, true},
                        {"2.500", 3, false}, {"2,500", 3, false}, {"150", 50, true},   {"100,4", 100, false},
                        {"0,4", 0, true},    {"1.234,5", 50, false}};
  const QLocale previous;
  builder->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(builder.get()));
  CMYKField* const fields[] = {builder->CyanValue(), builder->MagentaValue(), builder->YellowValue(),
                               builder->BlackValue()};
  QSlider* const sliders[] = {builder->CyanSlider(), builder->MagentaSlider(), builder->YellowSlider(),
                              builder->BlackSlider()};
  for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
    QLocale::setDefault(locale);
    for (int ink = 0; ink < 4; ++ink) {
      CMYKField* field = fields[ink];
      for (const Case& test : cases) {
        const std::string what = locale.name().toStdString() + " ink " + std::to_string(ink) + " " + test.typed;
        field->setValue(50);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(test.typed));
        EXPECT_EQ(field->text(), QString::fromLatin1(test.typed)) << what << ": rewritten while typing";
        EXPECT_EQ(field->value(), 50) << what;
        if (test.leave)
          fields[(ink + 1) % 4]->setFocus();
        else
          QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(field->value(), test.value) << what;
        EXPECT_EQ(field->text(), QString::number(test.value)) << what;
        EXPECT_EQ(sliders[ink]->value(), test.value) << what;
      }
    }
  }
  QLocale::setDefault(previous);
}

TEST_F(ColorBarBuilderBuildTest, ThePreviewShowsTheThemesWhiteUntilTheFirstChangeThenTheBuild) {
  EXPECT_EQ(builder->BuildSimulation()->FillColor, T7NGUI::SmartWhite());
  EXPECT_EQ(previewPixel(), T7NGUI::themeColor(T7NGUI::SmartWhite()));

  builder->CyanSlider()->setValue(100);
  const QColor cyan = previewPixel();
  EXPECT_GT(cyan.blue() - cyan.red(), 100) << cyan.name().toStdString();
  EXPECT_GT(cyan.green() - cyan.red(), 50) << cyan.name().toStdString();

  builder->CyanSlider()->setValue(35);  // lighter while the drag goes on
  const QColor light = previewPixel();
  EXPECT_GT(light.red(), cyan.red());
  EXPECT_GT(light.blue() - light.red(), 0);

  // Back to bare paper: the paper the profile predicts, a near white.
  builder->CyanSlider()->setValue(0);
  const QColor paper = previewPixel();
  EXPECT_GT(std::min({paper.red(), paper.green(), paper.blue()}), 200) << paper.name().toStdString();
}

TEST_F(ColorBarBuilderBuildTest, BuildsAreAddedUnderUniqueNamesInksAndOneSubstrate) {
  struct Step {
    Inks inks;
    QString name;
    QString added;    // the title handed over; empty when refused
    Types type;       // of the patch added
    QString message;  // the refusal
  };
  const QString sameName = "Duplicate patch: The color bar already has a patch with this name.";
  const QString secondSubstrate = "Duplicate patch: The color bar already has a substrate patch.";
  const Step steps[] = {
      {{10, 20, 30, 0}, "", "Reference", Types::CMYK, {}},
      {{20, 20, 20, 0}, "  ", {}, {}, sameName},
      {{20, 20, 20, 0}, "REFERENCE ", {}, {}, sameName},
      {{10, 20, 30, 0}, "Warm", {}, {}, duplicateValue("C:10 M:20 Y:30 K:0.0")},
      {{10, 20, 30, 0}, "reference", {}, {}, sameName},  // both repeated: the name is told
      {{100, 0, 0, 0}, " Solid Cyan ", "Solid Cyan", Types::Primary, {}},
      {{100, 0, 0, 0}, "Cyan again", {}, {}, duplicateValue("C:100 M:0 Y:0 K:0.0")},
      {{0, 0, 70, 0}, "Yellow 70", "Yellow 70", Types::Primary, {}},
      {{0, 0, 0, 0}, "Paper", "Paper", Types::Substrate, {}},
      {{0, 0, 0, 0}, "Second paper", {}, {}, secondSubstrate},
      {{50, 40, 40, 0}, "Mid grey", "Mid grey", Types::Gray, {}},
  };
  for (const Step& step : steps) {
    enter(step.inks, step.name);
    press();
    const auto handed = takeHandedOver();
    const QStringList messages = takeMessages();
    const std::string what = step.name.toStdString();
    EXPECT_EQ(builder->BuildName()->getText(), step.name) << what;
    EXPECT_EQ(fieldValues(), QList<int>({step.inks.c, step.inks.m, step.inks.y, step.inks.k})) << what;
    EXPECT_EQ(sliderValues(), fieldValues()) << what;
    if (step.added.isEmpty()) {
      EXPECT_TRUE(handed.isEmpty()) << what;
      EXPECT_EQ(messages, QStringList{step.message}) << what;
      continue;
    }
    EXPECT_TRUE(messages.isEmpty()) << what;
    ASSERT_EQ(handed.size(), 1) << what;
    ASSERT_EQ(handed[0].size(), 1) << what;
    const Patch& patch = handed[0][0];
    EXPECT_EQ(patch->Title, step.added);
    EXPECT_EQ(patch->PatchType, step.type) << what;
    ASSERT_TRUE(patch->ProcessValue && patch->ProcessLab);
    EXPECT_EQ(*patch->ProcessValue, CMCMYK(step.inks.c, step.inks.m, step.inks.y, step.inks.k));
    EXPECT_EQ(patch->ProcessValue->iccProfileName, "Test CMYK");
  }
  EXPECT_EQ(bar->count(), 5);
}

TEST_F(ColorBarBuilderBuildTest, BarePaperIsRefusedWhenTheBarHoldsASubstrateOfEitherKind) {
  for (const bool defined : {false, true}) {
    bar = std::make_shared<PatchSet>();
    bar->setTolerances(testTolerances());
    bar->addPatch(ColorBarPatchDefinition::CreateSubstrate(defined, bar->getTolerances()), false);
    enter({0, 0, 0, 0}, "Paper");
    press();
    EXPECT_TRUE(takeHandedOver().isEmpty()) << defined;
    EXPECT_EQ(takeMessages(), QStringList{"Duplicate patch: The color bar already has a substrate patch."}) << defined;
  }
}

TEST_F(ColorBarBuilderBuildTest, TheBuildsLabComesThroughTheBarsProfileUnderItsConditions) {
  auto tolerances = testTolerances();
  tolerances->defaultIll = "D65";
  tolerances->DefaultObs = "10";
  tolerances->defaultMCondition = T7NCM::MeasurementModes::M2;
  bar->setTolerances(tolerances);
  enter({50, 40, 40, 0}, "Grey");
  press();
  const auto handed = takeHandedOver();
  ASSERT_EQ(handed.size(), 1);
  const auto lab = handed[0][0]->ProcessLab;
  EXPECT_EQ(lab->Illuminant(), "D65");
  EXPECT_EQ(lab->Observer(), "10");
  EXPECT_EQ(lab->MeasurementMode, "M2");
  // The bar's profile, which here predicts a grey far from the default profile's.
  const auto inks = std::make_shared<CMCMYK>(50, 40, 40, 0);
  const auto throughBar = T7NCM::CMYK2Lab(inks, tolerances->CMYK2LabTransformApp);
  const auto throughDefault = T7NCM::CMYK2Lab(inks);
  EXPECT_GT(std::abs(throughBar->L() - throughDefault->L()), 3);
  EXPECT_DOUBLE_EQ(lab->L(), throughBar->L());
  EXPECT_DOUBLE_EQ(lab->a(), throughBar->a());
  EXPECT_DOUBLE_EQ(lab->b(), throughBar->b());
}

TEST_F(ColorBarBuilderBuildTest, ProcessPagesWithoutAReadyProfileAddNothing) {
  struct Case {
    Builder::Row row;
    QString profileName;  // named in the tolerances, and not to be found
    QString message;
  };
  const Case cases[] = {{Builder::kBuildRow, {}, ProcessPageMessages::kNoProfile},
                        {Builder::kBuildRow, "Gone Press.icc", ProcessPageMessages::kProfileMissing},
                        {Builder::kGrayRow, {}, ProcessPageMessages::kNoProfile},
                        {Builder::kGrayRow, "Gone Press.icc", ProcessPageMessages::kProfileMissing}};
  for (const Case& test : cases) {
    auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
    tolerances->CMYKProfileName = test.profileName;
    bar->setTolerances(tolerances);
    choose(test.row);
    if (test.row == Builder::kGrayRow) builder->selectGrayQuarter()->Press();
    press();
    EXPECT_TRUE(takeHandedOver().isEmpty()) << test.row;
    EXPECT_EQ(takeMessages(), QStringList{test.message}) << test.row;
  }
  // The preview needs no profile of the bar's: the default one predicts the colour.
  choose(Builder::kBuildRow);
  builder->YellowSlider()->setValue(100);
  const QColor yellow = previewPixel();
  EXPECT_GT(yellow.red() - yellow.blue(), 100) << yellow.name().toStdString();
}

TEST_F(ColorBarBuilderBuildTest, ABuildWithoutAnyWayToLabShowsWhiteAndAddsNothing) {
  builder->getTolerances = nullptr;
  T7NCM::resetColourManagement();  // no current tolerances, no default CMYK profile
  builder->CyanSlider()->setValue(100);
  EXPECT_EQ(previewPixel(), QColor(255, 255, 255));
  builder->BuildName()->setText("Unconvertible");
  press();
  EXPECT_TRUE(takeHandedOver().isEmpty());
  EXPECT_TRUE(takeMessages().isEmpty());
}

}  // namespace
