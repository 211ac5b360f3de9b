#pragma once

#include <QString>
#include <QVariant>
#include <memory>

#include "dialogs/DialogFrame.h"

class CMLab;
class LabField;
class OrvelTextField;
class QLabel;
class SimpleButton;
class SpotColorLibrary;

// Enters a new named spot colour for a colour library by L*, a* and b*, with a swatch of the
// colour as the screen shows it. The colour takes the illuminant, observer and measurement mode
// of the library's first colour, or of the settings' tolerance set for an empty library.
//
// A row copied from a spreadsheet (name, L*, a*, b* separated by tabs) may be pasted into the
// name field: the name stays there and the numbers go to their fields.
class T7NLabDialogue : public DialogFrame {
  Q_OBJECT
public:
  explicit T7NLabDialogue(const std::shared_ptr<SpotColorLibrary>& library);

  // Asks through ModalQuestions (kind "T7NLabDialogue", choices Cancel and Save) and returns the
  // entered colour, or nothing when the dialogue was left without Save. An answer is a map with
  // "name" (text), "L", "a" and "b" (numbers); one that Save would refuse is a cancel.
  static std::shared_ptr<CMLab> CreateLabValue(const std::shared_ptr<SpotColorLibrary>& library);

  // The colour being entered in this dialogue; none once it was left by Cancel.
  const std::shared_ptr<CMLab>& selectedLabValue() const { return mEntered; }

  // The committed values and the trimmed name into the colour being entered, and the swatch.
  void updateLabValue();
  // Save is enabled for a name and three values that are all there, values within their ranges,
  // and a name the library does not hold yet. Without a library nothing can be saved.
  void CheckCanSave();

  std::shared_ptr<SpotColorLibrary> theLIbrary;
  QString illuminant;
  QString observer;
  QString measurementMode;
  bool updating = false;  // while the constructor fills the value fields

  QWidget* Rectangle1 = nullptr;          // the swatch
  SimpleButton* SimpleButton1 = nullptr;  // Cancel
  SimpleButton* SaveButton = nullptr;
  OrvelTextField* theName = nullptr;
  LabField* LabL = nullptr;
  LabField* LabA = nullptr;
  LabField* LabB = nullptr;
  QLabel* TheTitle = nullptr;

protected:
  void Opening() override;

private:
  void theName_TextChanged();
  void LabL_TextChanged();
  void SimpleButton1_Pressed();
  void SaveButton_Pressed();
  // Sets a field's value from a pasted part; a part that is no finite number changes nothing.
  static void setPastedValue(LabField* field, const QString& part);

  std::shared_ptr<CMLab> mEntered;
};
