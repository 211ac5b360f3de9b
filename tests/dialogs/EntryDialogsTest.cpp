// The name box and the Lab entry dialogue: their save rules, pasted rows and results.
#include <QLabel>
#include <QLocale>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "controls/LabField.h"
#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "dialogs/T7NLabDialogue.h"
#include "dialogs/T7NNameBox.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/ModalQuestions.h"
#include "support/ControlsTestSupport.h"
#include "support/ModalDialogs.h"

namespace {

// Colour management started, as at start-up, for the swatch; the settings' tolerance set is a
// newly made one.
class EntryDialogsTest : public ControlsTest {
protected:
  // The base set-up runs first; colour management is started here for every test, since tests
  // below compare the swatch with what ScreenSimulation returns.
  void SetUp() override {
    ControlsTest::SetUp();
    T7NCM::Initialize();
  }
};

// --- Name box ----------------------------------------------------------------------------------

TEST_F(EntryDialogsTest, NameBoxSavesOnlyNamesNotInUse) {
  // The second name in use has capitals and a leading blank, so the cases show that case and outer
  // blanks are ignored on both sides: "proof c" is refused because of " PROOF C".
  T7NNameBox box("Save colour bar", "Name the colour bar.", "", {"proof a", " PROOF C"});
  showAndWait(box);
  EXPECT_FALSE(box.SaveButton->isEnabled());  // an empty default
  // The order matters: "" follows a name that enabled Save, so Save has to go grey again and then
  // come back for the last case. "Proof A2" shows that whole names are compared, not beginnings.
  const QList<QPair<QString, bool>> cases = {
      {" Proof A ", false}, {"PROOF A", false}, {"proof c", false}, {"   ", false},
      {"Proof B", true},    {"", false},        {"Proof A2", true},
  };
  for (const auto& [typed, saveable] : cases) {
    box.theName->setText(typed);
    EXPECT_EQ(box.SaveButton->isEnabled(), saveable) << typed.toStdString();
  }
  EXPECT_TRUE(box.SimpleButton1->isEnabled());
}

TEST_F(EntryDialogsTest, NameBoxOpensWithSaveMatchingTheDefault) {
  // Neither box is shown or typed into, so the state of Save comes from the constructor alone,
  // which has to judge the default against the names in use.
  T7NNameBox taken("Title", "Message", "Proof A", {"proof a"});
  EXPECT_FALSE(taken.SaveButton->isEnabled());
  T7NNameBox free("Title", "Message", "Proof B", {"proof a"});
  EXPECT_TRUE(free.SaveButton->isEnabled());
  EXPECT_EQ(free.theName->HintText(), "Name");
}

TEST_F(EntryDialogsTest, NameBoxSaveReturnsTheTextAsTyped) {
  // The handler has to be registered before GetName is called, because GetName returns only once
  // the box it opens has been closed. The default "Cover" matches the name in use "cover", so a
  // new name must be set before the click on Save can work.
  duringNextModal<T7NNameBox>([](T7NNameBox& box) {
    EXPECT_EQ(box.TheTitle->text(), "Save colour bar");
    EXPECT_EQ(box.theMessage->text(), "Name it.");
    box.theName->setText("  Cover run 2 ");
    QTest::mouseClick(box.SaveButton, Qt::LeftButton);
  });
  // Both outer blanks come back. They are ignored when names are compared but not removed from the
  // result, unlike the Lab dialogue, which trims its name.
  EXPECT_EQ(T7NNameBox::GetName("Save colour bar", "Name it.", "Cover", {"cover"}), "  Cover run 2 ");
}

TEST_F(EntryDialogsTest, NameBoxLeftWithoutSaveReturnsNone) {
  for (const bool byCancel : {true, false}) {
    duringNextModal<T7NNameBox>([byCancel](T7NNameBox& box) {
      // This name is one Save would accept, so the empty result below comes from how the box was
      // left and not from a refused name.
      box.theName->setText("Something new");
      if (byCancel) QTest::mouseClick(box.SimpleButton1, Qt::LeftButton);
      else QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(T7NNameBox::GetName("Title", "Message", " Default ", {}), std::nullopt);
  }
}

// Return and Enter save a name Save would take, typed in the field or given to the box; one it
// would refuse leaves the box open, as Save is greyed.
TEST_F(EntryDialogsTest, ReturnInANameBoxPressesSave) {
  struct Case {
    const char* name;
    QString typed;
    Qt::Key key;
    bool toTheField;
    bool saved;
  };
  const QList<Case> cases = {
      {"Return in the field", "Cover run 2", Qt::Key_Return, true, true},
      {"Enter of the keypad in the field", "Cover run 3", Qt::Key_Enter, true, true},
      {"Return to the box", "Cover run 4", Qt::Key_Return, false, true},
      {"a name in use", " COVER ", Qt::Key_Return, true, false},
      {"a blank name", "  ", Qt::Key_Return, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    duringNextModal<T7NNameBox>([&c](T7NNameBox& box) {
      box.theName->setText(c.typed);
      // Both branches are brought to QWidget*, as the inner editor and the box are of different
      // types. The two targets stand for the keyboard being in the field or on the box.
      QWidget* target = c.toTheField ? static_cast<QWidget*>(box.theName->theText) : &box;
      QTest::keyClick(target, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      // Checked while the handler still runs: an accepted name has already closed the box by the
      // time keyClick returns.
      EXPECT_EQ(box.isVisible(), !c.saved);
      // After a refused name the box is still open, and GetName would wait on without this click
      // on Cancel.
      if (box.isVisible()) QTest::mouseClick(box.SimpleButton1, Qt::LeftButton);
    });
    const std::optional<QString> name = T7NNameBox::GetName("Save color bar", "Name it.", "Cover", {"cover"});
    EXPECT_EQ(name, c.saved ? std::optional(c.typed) : std::nullopt);
  }
}

TEST_F(EntryDialogsTest, AnsweredNameBoxTakesOnlyANameSaveWouldTake) {
  QVariant answer;
  ModalQuestions::Question asked;
  // The answerer captures by reference, so the loop can change the reply without setting a new
  // one, and the last question put stays in asked for the checks after the loop.
  ModalQuestions::setAnswerer([&](const ModalQuestions::Question& question) {
    asked = question;
    return answer;
  });
  // An answer passes the same rule as a typed name: " OLD BAR " equals "old bar" once blanks and
  // case are ignored. The number 42 gives no name although a QVariant could turn it into text, so
  // the answer has to be a string to begin with.
  struct Case {
    QVariant answer;
    std::optional<QString> returned;
  };
  const QList<Case> cases = {
      {QString("New bar"), "New bar"}, {QString(" OLD BAR "), std::nullopt}, {QString("  "), std::nullopt},
      {QVariant(), std::nullopt},      {42, std::nullopt},
  };
  for (const Case& c : cases) {
    answer = c.answer;
    EXPECT_EQ(T7NNameBox::GetName("Title", "Message", "Default", {"old bar"}), c.returned);
  }
  EXPECT_EQ(asked.kind, "T7NNameBox");
  EXPECT_EQ(asked.choices, QStringList({"Cancel", "Save"}));
}

// --- Lab entry dialogue ------------------------------------------------------------------------

std::shared_ptr<SpotColorLibrary> libraryOf(QList<std::shared_ptr<CMColor>> colours) {
  auto library = std::make_shared<SpotColorLibrary>();
  library->Colors = std::move(colours);
  return library;
}

// The Lab values are the same for every colour made here, as the tests using it depend only on the
// name, illuminant, observer and mode.
std::shared_ptr<CMColor> labNamed(const QString& name, const QString& illuminant = "D50", const QString& observer = "2",
                                  const QString& mode = "M0") {
  auto colour = std::make_shared<CMLab>(50, 10, -10, illuminant, observer);
  colour->name = name;
  colour->MeasurementMode = mode;
  return colour;
}

TEST_F(EntryDialogsTest, LabDialogueOpensOnWhiteWithSaveDisabled) {
  T7NLabDialogue dialogue(libraryOf({}));
  showAndWait(dialogue);
  EXPECT_EQ(dialogue.size(), QSize(304, 452));
  EXPECT_EQ(dialogue.LabL->value(), 100);
  EXPECT_EQ(dialogue.LabA->value(), 0);
  EXPECT_EQ(dialogue.LabB->value(), 0);
  EXPECT_EQ(dialogue.theName->getText(), "");
  EXPECT_FALSE(dialogue.SaveButton->isEnabled());
  EXPECT_EQ(dialogue.TheTitle->text(), "Manual L*a*b* entry");
  // The expected colour is computed with the same simulation and the same D50 and 2 the dialogue
  // falls back to, so the test holds no fixed RGB value.
  const QColor white = T7NCM::ScreenSimulation(std::make_shared<CMLab>(100, 0, 0, "D50", "2"));
  // The point (150, 90) lies inside the swatch of the 304 by 452 dialogue; a change of layout that
  // moves the swatch must move it here and in the preview test.
  EXPECT_RGB(pixelAt(dialogue.grab().toImage(), 150, 90), white);
}

TEST_F(EntryDialogsTest, LabDialogueTakesTheNamesOfTheLibrarysFirstColour) {
  auto spectral = std::make_shared<cmSpectral>(QList<double>(36, 0.5), "M2");
  // A spectral colour gives its illuminant and observer through these two members, where a Lab
  // colour takes them in its constructor.
  spectral->DefaultIll = "F2";
  spectral->DefaultObs = "10";
  auto settingsM1 = std::make_shared<T7NCM::ToleranceSet>();
  settingsM1->defaultMCondition = T7NCM::MeasurementModes::M1;
  auto settingsUnknown = std::make_shared<T7NCM::ToleranceSet>();
  settingsUnknown->defaultMCondition = static_cast<T7NCM::MeasurementModes>(7);
  // Each name falls back by itself. In "mode NA" the colour still supplies D65 and 10, and only
  // the mode is taken from the settings, M1. Names of blanks count as missing and give D50 and 2.
  // The mode goes from colour to settings, to M0 when there are no settings, and to "NA" for the
  // settings value 7.
  struct Case {
    const char* what;
    std::shared_ptr<SpotColorLibrary> library;
    std::shared_ptr<T7NCM::ToleranceSet> settings;
    QString illuminant, observer, mode;
  };
  const QList<Case> cases = {
      {"Lab", libraryOf({labNamed("A", "D65", "10", "M1")}), nullptr, "D65", "10", "M1"},
      {"spectral", libraryOf({spectral}), nullptr, "F2", "10", "M2"},
      {"empty library", libraryOf({}), std::make_shared<T7NCM::ToleranceSet>(), "D50", "2", "M0"},
      {"no library", nullptr, nullptr, "D50", "2", "M0"},
      {"mode NA", libraryOf({labNamed("A", "D65", "10", "NA")}), settingsM1, "D65", "10", "M1"},
      {"blank names", libraryOf({labNamed("A", " ", "", "  ")}), settingsUnknown, "D50", "2", "NA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the dialogue is built, because the names are read right after construction. A
    // null set stands for having no settings.
    T7NCM::setDefaultTolerance(c.settings);
    T7NLabDialogue dialogue(c.library);
    EXPECT_EQ(dialogue.illuminant, c.illuminant);
    EXPECT_EQ(dialogue.observer, c.observer);
    EXPECT_EQ(dialogue.measurementMode, c.mode);
    // The colour handed out must carry the same three names as the dialogue, or a saved colour
    // would differ from the conditions it was entered under.
    const std::shared_ptr<CMLab> colour = dialogue.selectedLabValue();
    EXPECT_EQ(colour->Illuminant(), c.illuminant);
    EXPECT_EQ(colour->Observer(), c.observer);
    EXPECT_EQ(colour->MeasurementMode, c.mode);
  }
}

TEST_F(EntryDialogsTest, LabDialogueSavesNamesNewToTheLibraryAndValuesInRange) {
  T7NLabDialogue dialogue(libraryOf({labNamed("Reflex Blue")}));
  showAndWait(dialogue);
  // The bounds belong to the range: L from 0 to 100, a and b from -128 to 128. So (0, -128, 128)
  // can be saved, while 100.5, -128.01 and 128.5 each block Save on their own.
  struct Case {
    QString name;
    double L, a, b;
    bool saveable;
  };
  const QList<Case> cases = {
      {" Warm Red ", 50, 60, 40, true},      {" REFLEX BLUE ", 50, 60, 40, false},
      {"   ", 50, 60, 40, false},            {"Warm Red", 0, -128, 128, true},
      {"Warm Red", 100, 128, -128, true},    {"Warm Red", 100.5, 0, 0, false},
      {"Warm Red", 50, -128.01, 0, false},   {"Warm Red", 50, 0, 128.5, false},
  };
  for (const Case& c : cases) {
    dialogue.theName->setText(c.name);
    // setValue does not pull a value into range; 100.5 stays in the field and is what greys Save.
    dialogue.LabL->setValue(c.L);
    dialogue.LabA->setValue(c.a);
    dialogue.LabB->setValue(c.b);
    EXPECT_EQ(dialogue.SaveButton->isEnabled(), c.saveable) << c.name.toStdString() << " " << c.L << " " << c.a;
  }
  // The last case left b at 128.5. Bringing it back into range makes everything valid again, so
  // the emptied a field is the only reason for Save to be off.
  dialogue.LabB->setValue(10);
  dialogue.LabA->setText(" ");  // an emptied field disables Save at once
  EXPECT_FALSE(dialogue.SaveButton->isEnabled());
}

// The swatch follows each key typed into any of the three fields, before the field is left.
TEST_F(EntryDialogsTest, LabDialoguePreviewFollowsEveryTypedField) {
  T7NLabDialogue dialogue(libraryOf({}));
  // The dialogue has to be active, since the test moves the focus from field to field and types
  // real keys.
  showActive(dialogue);
  const auto swatch = [&] { return pixelAt(dialogue.grab().toImage(), 150, 90); };
  const auto simulated = [](double L, double a, double b) {
    return T7NCM::ScreenSimulation(std::make_shared<CMLab>(L, a, b, "D50", "2"));
  };
  // The steps build on one another, so each expected colour holds the values typed before it:
  // after L 47.5 and a 68.2 the third step adds b 48.1. The last step empties b, which then counts
  // as 0 while L and a stay.
  const struct {
    LabField* field;
    const char* typed;
    double L, a, b;
  } steps[] = {{dialogue.LabL, "47.5", 47.5, 0, 0}, {dialogue.LabA, "68.2", 47.5, 68.2, 0},
               {dialogue.LabB, "48.1", 47.5, 68.2, 48.1}, {dialogue.LabB, "", 47.5, 68.2, 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.typed);
    step.field->setFocus();
    // Selecting all makes the first key replace the old content; otherwise "47.5" would be added
    // to the 100 already there.
    step.field->selectAll();
    // An empty string would send no key at all, so the field is emptied by Delete on the
    // selection.
    if (*step.typed)
      QTest::keyClicks(step.field, step.typed);
    else
      QTest::keyClick(step.field, Qt::Key_Delete);
    EXPECT_RGB(swatch(), simulated(step.L, step.a, step.b));
  }
}

TEST_F(EntryDialogsTest, LabDialogueWithoutLibraryNeverSaves) {
  T7NLabDialogue dialogue(nullptr);
  // The name is new and the opening values 100, 0, 0 are in range, which leaves the missing
  // library as the only thing that keeps Save off.
  dialogue.theName->setText("Warm Red");
  EXPECT_FALSE(dialogue.SaveButton->isEnabled());
}

TEST_F(EntryDialogsTest, PastedRowsFillTheFields) {
  // A default-made QLocale takes the default in force at that moment, so previous has to be made
  // before the loop changes it.
  const QLocale english(QLocale::English, QLocale::UnitedStates), german(QLocale::German), previous;
  // Cells are read in the order name, L, a, b, and one that is missing, blank, not a number or not
  // finite leaves the opening value: "Name, paper, 10, 20, 99" gives 100, 10, 20 and ignores the
  // fifth cell. In the German locale "52.125" must give 52.125, not 52125 with the point taken as
  // a group separator.
  struct Case {
    QString pasted, name;
    double L, a, b;
    QLocale locale;
  };
  // Either decimal separator in either locale, and never a group separator: a sheet copied in a
  // point locale gives "52.125" to a comma one.
  const QList<Case> cases = {
      {"Two words\t50.5\t60\t40", "Two words", 50.5, 60, 40, english},
      {"Name\t55", "Name", 55, 0, 0, english},
      {"Name\tpaper\t10\t20\t99", "Name", 100, 10, 20, english},
      {"Name\tnan\tinf\t1e999", "Name", 100, 0, 0, english},
      {"  Name\t\t-3\t ", "Name", 100, -3, 0, english},
      {"Name\t52,125\t-12.5\t3,5", "Name", 52.125, -12.5, 3.5, english},
      {"Name\t52.125\t-12,5\t3.5", "Name", 52.125, -12.5, 3.5, german},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted.toStdString() + " in " + c.locale.name().toStdString());
    // The default locale is changed before the dialogue is built, so its fields are made under the
    // locale being tested.
    QLocale::setDefault(c.locale);
    T7NLabDialogue dialogue(libraryOf({}));
    showAndWait(dialogue);
    dialogue.theName->setText(c.pasted);
    EXPECT_EQ(dialogue.theName->getText(), c.name);
    EXPECT_EQ(dialogue.LabL->value(), c.L);
    EXPECT_EQ(dialogue.LabA->value(), c.a);
    EXPECT_EQ(dialogue.LabB->value(), c.b);
    const std::shared_ptr<CMLab> colour = dialogue.selectedLabValue();
    EXPECT_EQ(colour->name, c.name);
    EXPECT_EQ(colour->L(), c.L);
    EXPECT_TRUE(dialogue.SaveButton->isEnabled());
  }
  // The checks in the loop are non-fatal, so this line is reached after a failed case too, and
  // later tests do not inherit the German locale.
  QLocale::setDefault(previous);
}

TEST_F(EntryDialogsTest, APastedValueOutOfRangeWaitsForItsFieldToBeCommitted) {
  T7NLabDialogue dialogue(libraryOf({}));
  showActive(dialogue);
  dialogue.theName->setText("Bright\t150\t0\t0");
  // Pasting keeps 150 as it is and only greys Save; the value is not silently changed before the
  // user has seen it in the field.
  EXPECT_EQ(dialogue.LabL->value(), 150);
  EXPECT_FALSE(dialogue.SaveButton->isEnabled());
  dialogue.LabL->setFocus();
  // Return commits the field, which brings 150 to the nearest bound, 100, and so enables Save.
  QTest::keyClick(dialogue.LabL, Qt::Key_Return);
  EXPECT_EQ(dialogue.LabL->value(), 100);
  EXPECT_TRUE(dialogue.SaveButton->isEnabled());
}

TEST_F(EntryDialogsTest, SaveCommitsTheFieldsAndHandsBackTheColour) {
  auto library = libraryOf({labNamed("Reflex Blue", "D65", "10", "M1")});
  duringNextModal<T7NLabDialogue>([](T7NLabDialogue& dialogue) {
    dialogue.theName->setText("  Warm Red ");
    // Only text is set, with no Return and no change of focus, so the saved 61.5 shows that the
    // click on Save takes in what is still being typed. L is left alone and comes back as 100.
    dialogue.LabA->setText("61.5");  // typed, not yet committed
    dialogue.LabB->setText("40");
    QTest::mouseClick(dialogue.SaveButton, Qt::LeftButton);
  });
  const std::shared_ptr<CMLab> colour = T7NLabDialogue::CreateLabValue(library);
  // A fatal check, because the lines after it dereference the pointer.
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->name, "Warm Red");
  EXPECT_EQ(colour->L(), 100);
  EXPECT_EQ(colour->a(), 61.5);
  EXPECT_EQ(colour->b(), 40);
  EXPECT_EQ(colour->Illuminant(), "D65");
  EXPECT_EQ(colour->Observer(), "10");
  EXPECT_EQ(colour->MeasurementMode, "M1");

  // The next run starts afresh; leaving it without Save hands back nothing.
  for (const bool byCancel : {true, false}) {
    duringNextModal<T7NLabDialogue>([byCancel](T7NLabDialogue& dialogue) {
      // The first run saved a as 61.5, so 0 and an empty name here show that nothing is carried
      // over between runs.
      EXPECT_EQ(dialogue.LabA->value(), 0);
      EXPECT_EQ(dialogue.theName->getText(), "");
      // The pasted row could be saved as it stands, so the null result comes from leaving by
      // Cancel or Escape.
      dialogue.theName->setText("Cool Grey\t60\t0\t0");
      if (byCancel) QTest::mouseClick(dialogue.SimpleButton1, Qt::LeftButton);
      else QTest::keyClick(&dialogue, Qt::Key_Escape);
    });
    EXPECT_FALSE(T7NLabDialogue::CreateLabValue(library));
  }
}

// Return in the name field or a value field saves the colour, the value typed last committed first.
TEST_F(EntryDialogsTest, ReturnInTheLabDialoguePressesSave) {
  auto library = libraryOf({labNamed("Reflex Blue")});
  for (const bool inTheValue : {false, true}) {
    SCOPED_TRACE(inTheValue ? "in a value field" : "in the name field");
    duringNextModal<T7NLabDialogue>([inTheValue](T7NLabDialogue& dialogue) {
      dialogue.theName->setText("Warm Red");
      // The field opens at 0, so a result of 40 proves the text was committed before the colour
      // was made, also when Return is pressed in the name field.
      dialogue.LabB->setText("40");
      QTest::keyClick(inTheValue ? static_cast<QWidget*>(dialogue.LabB) : dialogue.theName->theText, Qt::Key_Return);
    });
    const std::shared_ptr<CMLab> colour = T7NLabDialogue::CreateLabValue(library);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->name, "Warm Red");
    EXPECT_EQ(colour->b(), 40);
  }
}

TEST_F(EntryDialogsTest, AnsweredLabDialogueTakesOnlyAColourSaveWouldTake) {
  QVariant answer;
  ModalQuestions::setAnswerer([&](const ModalQuestions::Question& question) {
    EXPECT_EQ(question.kind, "T7NLabDialogue");
    return answer;
  });
  auto library = libraryOf({labNamed("Reflex Blue")});
  // Only the name and L vary; a and b stay in range, so a refusal can come only from those two or
  // from the library.
  const auto row = [](const QVariant& name, const QVariant& L) {
    return QVariantMap{{"name", name}, {"L", L}, {"a", 10}, {"b", -20}};
  };
  answer = row(" Warm Red ", 55.5);
  const std::shared_ptr<CMLab> colour = T7NLabDialogue::CreateLabValue(library);
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->name, "Warm Red");
  EXPECT_EQ(colour->L(), 55.5);
  EXPECT_EQ(colour->b(), -20);

  // Each answer breaks one rule: a name in use in other case, L above 100, an L that is no number,
  // NaN, and no answer at all. NaN needs its own case because it compares false with both bounds
  // and would slip past a test for "below 0 or above 100".
  for (const QVariant& refused : {QVariant(row("reflex blue", 50)), QVariant(row("Warm Red", 101)),
                                  QVariant(row("Warm Red", "x")), QVariant(row("Warm Red", qQNaN())), QVariant()}) {
    answer = refused;
    EXPECT_FALSE(T7NLabDialogue::CreateLabValue(library));
  }
  // This row is valid for the library above, so the refusal rests on the null library alone.
  answer = row("Warm Red", 50);
  EXPECT_FALSE(T7NLabDialogue::CreateLabValue(nullptr));
}

}  // namespace
