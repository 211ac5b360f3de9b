#include "dialogs/T7NLabDialogue.h"

#include <QDebug>
#include <QLabel>
#include <QTimer>
#include <QVariantMap>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "controls/LabField.h"
#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/ModalQuestions.h"
#include "texts/Translations.h"

namespace {

// The names a new colour of the library carries.
struct Colorimetry {
  QString illuminant;
  QString observer;
  QString measurementMode;
};

// Those of the library's first colour; what it leaves blank, those of the settings' tolerance set.
Colorimetry colorimetryOf(const std::shared_ptr<SpotColorLibrary>& library) {
  Colorimetry names;
  const std::shared_ptr<CMColor> first = library && !library->Colors.isEmpty() ? library->Colors.first() : nullptr;
  if (const auto lab = std::dynamic_pointer_cast<CMLab>(first)) {
    names = {lab->Illuminant(), lab->Observer(), lab->MeasurementMode};
  } else if (const auto spectral = std::dynamic_pointer_cast<cmSpectral>(first)) {
    names = {spectral->DefaultIll, spectral->DefaultObs, spectral->MeasurementMode};
  }
  std::shared_ptr<const T7NCM::ToleranceSet> settings = T7NCM::defaultTolerance();
  if (!settings) settings = std::make_shared<const T7NCM::ToleranceSet>();
  if (names.measurementMode == QStringLiteral("NA") || names.measurementMode.trimmed().isEmpty())
    names.measurementMode = T7NCM::MeasurementModeToString(settings->defaultMCondition);
  if (names.illuminant.trimmed().isEmpty()) names.illuminant = settings->defaultIll;
  if (names.observer.trimmed().isEmpty()) names.observer = settings->DefaultObs;
  return names;
}

std::shared_ptr<CMLab> newColour(const Colorimetry& names, const QString& name, double L, double a, double b) {
  auto colour = std::make_shared<CMLab>(L, a, b, names.illuminant, names.observer);
  colour->MeasurementMode = names.measurementMode;
  colour->name = name.trimmed();
  return colour;
}

// Whether Save may hand the colour over: L* within 0..100, a* and b* within -128..128 (NaN is
// within none), and a name the library does not hold yet. No library takes no colour.
bool canSave(const std::shared_ptr<SpotColorLibrary>& library, const std::shared_ptr<CMLab>& colour) {
  const auto within = [](double value, double low, double high) { return value >= low && value <= high; };
  return library && colour && within(colour->L(), 0, 100) && within(colour->a(), -128, 128) &&
         within(colour->b(), -128, 128) && library->CanAddSpot(colour);
}

QVariant answerOf(const CMLab& colour) {
  return QVariantMap{{QStringLiteral("name"), colour.name},
                     {QStringLiteral("L"), colour.L()},
                     {QStringLiteral("a"), colour.a()},
                     {QStringLiteral("b"), colour.b()}};
}

// The colour an answer enters, or nothing for an answer that Save would not take.
std::shared_ptr<CMLab> colourOfAnswer(const std::shared_ptr<SpotColorLibrary>& library, const QVariant& answer) {
  if (answer.typeId() != QMetaType::QVariantMap) return nullptr;
  const QVariantMap values = answer.toMap();
  double coordinates[3];
  const QString keys[3] = {QStringLiteral("L"), QStringLiteral("a"), QStringLiteral("b")};
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    coordinates[i] = values.value(keys[i]).toDouble(&ok);
    if (!ok) return nullptr;
  }
  auto colour = newColour(colorimetryOf(library), values.value(QStringLiteral("name")).toString(), coordinates[0],
                          coordinates[1], coordinates[2]);
  return canSave(library, colour) ? colour : nullptr;
}

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

// The start-up builds the screen transform before any window opens; should it be missing, the
// swatch keeps its colour rather than the error escaping from an event handler.
void showOnSwatch(QWidget* swatch, const std::shared_ptr<CMLab>& colour) {
  try {
    setColour(swatch, QPalette::Window, T7NCM::ScreenSimulation(colour));
  } catch (const RuntimeException& error) {
    qWarning().noquote() << "The swatch cannot show the colour:" << error.message();
  }
}

}  // namespace

T7NLabDialogue::T7NLabDialogue(const std::shared_ptr<SpotColorLibrary>& library) : DialogFrame(304, 452) {
  updating = true;
  Rectangle1 = new QWidget(this);
  Rectangle1->setGeometry(2, 67, 301, 53);
  Rectangle1->setAutoFillBackground(true);
  setColour(Rectangle1, QPalette::Window, Qt::white);
  SimpleButton1 = addButton(QRect(0, 412, 152, 40), Translations::kCancel(), false);
  SaveButton = addButton(QRect(152, 412, 152, 40), Translations::kSave(), true);
  theName = new OrvelTextField(this);
  theName->setGeometry(20, 132, 264, 30);
  theName->setHintText(Translations::kName());
  theName->setAllowsSpellChecking(false);
  const auto valueField = [this](int top, const QString& text, const QString& hint) {
    auto* field = new LabField(this);
    field->setGeometry(148, top, 111, 38);
    field->setFont(Fonts::font(QStringLiteral("Arial"), 16));
    field->setText(text);
    field->setPlaceholderText(hint);
    connect(field, &QLineEdit::textChanged, this, &T7NLabDialogue::LabL_TextChanged);
    return field;
  };
  LabL = valueField(182, QStringLiteral("100"), QStringLiteral("0-100"));
  LabL->Luminance = [] { return true; };
  LabA = valueField(232, QStringLiteral("0"), QStringLiteral("-128-128"));
  LabB = valueField(282, QStringLiteral("0"), QStringLiteral("-128-128"));
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  addLabel(QRect(97, 182, 32, 38), QStringLiteral("Arial Bold"), 18, QStringLiteral("L*"), false, left);
  addLabel(QRect(97, 232, 32, 38), QStringLiteral("Arial Bold"), 18, QStringLiteral("a*"), false, left);
  addLabel(QRect(97, 282, 32, 38), QStringLiteral("Arial Bold"), 18, QStringLiteral("b*"), false, left);
  TheTitle = addLabel(QRect(20, 20, 264, 35), QStringLiteral("Arial Bold"), 18, Translations::kManualLabEntry(), false,
                      Qt::AlignCenter);
  setTabOrder(theName->theText, LabL);
  setTabOrder(LabL, LabA);
  setTabOrder(LabA, LabB);
  theName->theText->setFocus();
  connect(SimpleButton1, &SimpleButton::Pressed, this, &T7NLabDialogue::SimpleButton1_Pressed);
  connect(SaveButton, &SimpleButton::Pressed, this, &T7NLabDialogue::SaveButton_Pressed);
  connect(theName, &OrvelTextField::TextChanged, this, &T7NLabDialogue::theName_TextChanged);
  setDefaultButton(SaveButton);

  theLIbrary = library;
  const Colorimetry names = colorimetryOf(library);
  illuminant = names.illuminant;
  observer = names.observer;
  measurementMode = names.measurementMode;
  mEntered = newColour(names, QString(), 100, 0, 0);
  showOnSwatch(Rectangle1, mEntered);
  LabL->setValue(100);
  LabA->setValue(0);
  LabB->setValue(0);
  updating = false;
  QTimer::singleShot(100, this, &T7NLabDialogue::updateLabValue);
  CheckCanSave();
}

std::shared_ptr<CMLab> T7NLabDialogue::CreateLabValue(const std::shared_ptr<SpotColorLibrary>& library) {
  const QVariant answer = ModalQuestions::ask({QStringLiteral("T7NLabDialogue"), Translations::kManualLabEntry(), {},
                                               {Translations::kCancel(), Translations::kSave()}, [&] {
                                                 T7NLabDialogue dialogue(library);
                                                 return dialogue.exec() == Accepted && dialogue.selectedLabValue()
                                                            ? answerOf(*dialogue.selectedLabValue())
                                                            : QVariant();
                                               }});
  return colourOfAnswer(library, answer);
}

void T7NLabDialogue::updateLabValue() {
  const std::shared_ptr<CMLab> colour = mEntered;
  if (!colour) return;  // cancelled
  // As typed: the swatch follows each key, not only the fields the user has left.
  colour->setL(LabL->typedValue());
  colour->setA(LabA->typedValue());
  colour->setB(LabB->typedValue());
  showOnSwatch(Rectangle1, colour);
  colour->name = theName->getText().trimmed();
}

void T7NLabDialogue::CheckCanSave() {
  bool filled = !theName->getText().trimmed().isEmpty();
  for (const LabField* field : {LabL, LabA, LabB}) filled = filled && !field->text().trimmed().isEmpty();
  SaveButton->setEnabled(filled && canSave(theLIbrary, mEntered));
}

void T7NLabDialogue::Opening() {
  // The fields follow the appearance as a whole, so that their text stays readable in the dark
  // one; their border is drawn from the window role, grey in both.
  const QColor background = T7NGUI::themeColor(T7NGUI::SmartWhite());
  const QColor text = T7NGUI::themeColor(T7NGUI::SmartBlack());
  const QColor border = T7NGUI::themeColor(T7NGUI::smartGray());
  for (LabField* field : {LabL, LabA, LabB}) {
    setColour(field, QPalette::Base, background);
    setColour(field, QPalette::Text, text);
    setColour(field, QPalette::Window, border);
  }
  DialogFrame::Opening();
}

void T7NLabDialogue::theName_TextChanged() {
  const QString text = theName->getText().trimmed();
  if (!text.contains(QLatin1Char('\t'))) {
    updateLabValue();
    CheckCanSave();
    return;
  }
  // A pasted row: name, L*, a*, b*; further parts are ignored.
  const QStringList parts = text.split(QLatin1Char('\t'));
  theName->setText(parts[0]);  // comes back here without a tab
  LabField* const fields[] = {LabL, LabA, LabB};
  for (int i = 1; i < parts.size() && i <= 3; ++i) setPastedValue(fields[i - 1], parts[i]);
}

// Values go in as pasted, unclamped: one out of range keeps Save disabled until its field is
// committed, which clamps it.
void T7NLabDialogue::setPastedValue(LabField* field, const QString& part) {
  // Spreadsheets often copy with a point whatever the locale: read as a typed value is.
  const std::optional<double> value = ValidatedField::readNumber(part);
  if (value && std::isfinite(*value)) field->setValue(*value);
}

void T7NLabDialogue::LabL_TextChanged() {
  if (updating) return;
  updateLabValue();
  CheckCanSave();
}

void T7NLabDialogue::SimpleButton1_Pressed() {
  mEntered.reset();
  reject();
}

// The value fields are committed first, since the buttons take no focus from them.
void T7NLabDialogue::SaveButton_Pressed() {
  for (LabField* field : {LabL, LabA, LabB}) field->commit();
  updateLabValue();
  CheckCanSave();
  if (!SaveButton->isEnabled()) return;
  accept();
}
