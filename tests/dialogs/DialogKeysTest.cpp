// Return, Enter and Escape in every box of the program, as the desktop takes them: Return and
// the keypad's Enter press the button drawn filled, from the box or from its field, and Escape
// closes the box with no button pressed.
#include <QMap>
#include <functional>
#include <memory>

#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "dialogs/DownloadAvailable.h"
#include "dialogs/T7NMessageBox.h"
#include "dialogs/T7NMessageBoxConfirm.h"
#include "dialogs/T7NMessageBoxThreeWay.h"
#include "dialogs/T7NNameBox.h"
#include "platform/ModalQuestions.h"
#include "support/ControlsTestSupport.h"

namespace {

class DialogKeysTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // The download page is opened through a question: answered, so that no box opens over the test.
    ModalQuestions::setAnswerer([](const ModalQuestions::Question&) { return QVariant(0); });
  }
};

// A box as it is made, and its buttons by name.
struct Box {
  std::unique_ptr<DialogFrame> box;
  QMap<QString, SimpleButton*> buttons;
};

struct BoxCase {
  const char* what;
  std::function<Box()> make;
  QString defaultButton;
};

Box messageBox() {
  auto box = std::make_unique<T7NMessageBox>("Duplicate patch", "This patch is in the bar already.", "", "");
  QMap<QString, SimpleButton*> buttons{{"OK", box->SimpleButton1}};
  return {std::move(box), buttons};
}

Box confirmation(bool titled) {
  auto box = titled ? std::make_unique<T7NMessageBoxConfirm>("Nothing opened", "No web browser could be started.",
                                                             "Copy address", "OK", true)
                    : std::make_unique<T7NMessageBoxConfirm>("Confirm", "Delete the library?");
  QMap<QString, SimpleButton*> buttons{{"confirm", box->SelectedButton}, {"cancel", box->CancelButton}};
  return {std::move(box), buttons};
}

Box threeWay() {
  auto box = std::make_unique<T7NMessageBoxThreeWay>("Confirm", "Measurements were not saved.", "Save", "Discard", "Keep");
  QMap<QString, SimpleButton*> buttons{
      {"Save", box->ActionButton}, {"Discard", box->alternateActionButton}, {"Keep", box->CancelButton}};
  return {std::move(box), buttons};
}

Box downloadNotice() {
  auto box = std::make_unique<DownloadAvailable>("2027.1");
  QMap<QString, SimpleButton*> buttons{{"Download", box->ManageAccountButton}, {"OK", box->SimpleButton1}};
  return {std::move(box), buttons};
}

Box nameBox() {
  auto box = std::make_unique<T7NNameBox>("Save color bar", "Name the color bar.", "Cover run", QStringList{});
  QMap<QString, SimpleButton*> buttons{{"Cancel", box->SimpleButton1}, {"Save", box->SaveButton}};
  return {std::move(box), buttons};
}

}  // namespace

TEST_F(DialogKeysTest, ReturnAndEnterPressTheFilledButtonAndEscapeClosesWithoutAButton) {
  const BoxCase cases[] = {
      {"message", messageBox, "OK"},
      {"confirmation", [] { return confirmation(false); }, "cancel"},
      {"confirmation with its title inside", [] { return confirmation(true); }, "cancel"},
      {"three-way question", threeWay, "Keep"},
      {"download notice", downloadNotice, "OK"},
      {"name box", nameBox, "Save"},
  };
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool pressesDefault;
  } keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier, true},
              {"Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
              {"Escape", Qt::Key_Escape, Qt::NoModifier, false}};
  for (const BoxCase& c : cases) {
    for (const auto& key : keys) {
      SCOPED_TRACE(std::string(c.what) + ", " + key.name);
      Box made = c.make();
      DialogFrame& box = *made.box;
      QStringList pressed;
      for (auto button = made.buttons.cbegin(); button != made.buttons.cend(); ++button)
        QObject::connect(button.value(), &SimpleButton::Pressed, [&pressed, name = button.key()] { pressed << name; });
      showActive(box);
      // The key goes where the keyboard is: the name box's field, or the box itself.
      QWidget* target = box.focusWidget() ? box.focusWidget() : &box;
      QTest::keyClick(target, key.key, key.modifiers);
      EXPECT_FALSE(box.isVisible());
      EXPECT_EQ(pressed, key.pressesDefault ? QStringList{c.defaultButton} : QStringList{});
      if (!key.pressesDefault) {
        EXPECT_EQ(box.result(), QDialog::Rejected);
      }
      box.hide();
    }
  }
}
