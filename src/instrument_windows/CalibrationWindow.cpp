/*
 * Calibrates an instrument with the ID of its calibration tile. Start defers to Begin, which sends
 * the L model to the QR-code scanner and opens this window for other models. The ID comes from the
 * program-wide code behind theText or from the typed field; doCalibrate asks for confirmation,
 * locks the controls and hands the ID to startCalibration. The result arrives later through the
 * base class, which closes the window on success and calls enterFailedState and failureMessage
 * otherwise.
 */
#include "instrument_windows/CalibrationWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "controls/MainGUIHook.h"
#include "controls/OutlinedLineEdit.h"
#include "controls/ProgressWheel.h"
#include "controls/SimpleButton.h"
#include "instruments/VEXODriver.h"
#include "instrument_windows/deviceMenu.h"
#include "instrument_windows/InstrumentPictures.h"
#include "instrument_windows/T7NExtensionsCamera.h"
#include "platform/Fonts.h"
#include "platform/ModalQuestions.h"
#include "texts/Translations.h"

namespace {

// The code belongs to no window, so it outlives the one that was open when it was read. Returning
// a reference lets theText and setTheText work on the same string.
QString& sharedTileCode() {
  static QString code;
  return code;
}

// The right-hand panel stays light in both appearances.
const QColor kAllWhite(254, 254, 254);
const QColor kPanelText(1, 1, 1);

QLabel* label(QWidget* parent, const QString& text, const QFont& font, const QRect& where, bool wrap) {
  auto* made = new QLabel(text, parent);
  made->setFont(font);
  made->setGeometry(where);
  made->setWordWrap(wrap);
  made->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return made;
}

// A null icon leaves an empty label in the same place, so the layout does not depend on the
// picture being found.
QLabel* picture(QWidget* parent, const QIcon& icon, const QRect& where) {
  auto* canvas = new QLabel(parent);
  canvas->setGeometry(where);
  if (!icon.isNull()) canvas->setPixmap(icon.pixmap(where.size()));
  return canvas;
}

// The confirmation before a calibration, over the calibration window; true when the user chose
// Calibrate.
bool confirmCalibration(QWidget* window) {
  const QString title = Translations::kBeginCalibration(), text = Translations::kCalibrationTileInstructions();
  const QVariant answer = ModalQuestions::ask(
      {QStringLiteral("message"), title, text, {Translations::kCalibrate(), Translations::kCancel()}, [=] {
         QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Cancel, window);
         QPushButton* calibrate = box.addButton(Translations::kCalibrate(), QMessageBox::AcceptRole);
         box.exec();
         // The answer is the index in the list of captions above: 0 for Calibrate, 1 for Cancel.
         // Leaving the box with Escape counts as Cancel and gives 1 too.
         return QVariant(box.clickedButton() == calibrate ? 0 : 1);
       }});
  // The null test has to come first: a null QVariant converts to 0, which would otherwise read as
  // Calibrate.
  return !answer.isNull() && answer.toInt() == 0;
}

}  // namespace

QString CalibrationWindow::theText() { return sharedTileCode(); }
void CalibrationWindow::setTheText(const QString& code) { sharedTileCode() = code; }

// The window opens once the event that asked for it is over. It belongs to the main window, so a
// main window closed meanwhile takes the pending opening with it rather than leaving a window
// that nothing owns.
void CalibrationWindow::Start() {
  QObject* owner = MainGUI::current();
  // The timer is tied to the owner and dies with it; without a main window the application object
  // takes that part.
  QTimer::singleShot(25, owner ? owner : qApp, &CalibrationWindow::Begin);
}

void CalibrationWindow::Begin() {
  const std::shared_ptr<VEXO::Device> device = VEXO::GetCurrentDevice();
  if (!device) return;
  // The L model gets no window here: the user is told to scan, and the scanner opens 10 ms later
  // from the event loop.
  if (device->deviceType() == VEXO::DeviceType::VexoTorvikL) {
    if (!T7NExtensions::HasCamera()) return message(QString(), Translations::kNoCameraFoundError());
    message(QString(), Translations::kClickForQR());
    QTimer::singleShot(10, &MainGUI::BeginScan);
    return;
  }
  (new CalibrationWindow)->ShowModal();
}

CalibrationWindow::CalibrationWindow()
    : CalibrationWindowBase(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  CreateControls();
  prepare();
  // The right-hand panel keeps its own light colours.
  QPalette panel = Rectangle1->palette();
  // These colours have to be set after prepare, which gives the labels the theme's text colour,
  // the prompt on this panel included. In a dark appearance that could leave light text on the
  // light panel.
  panel.setColor(QPalette::Window, kAllWhite);
  Rectangle1->setPalette(panel);
  QPalette prompt = TileIDInstructions->palette();
  prompt.setColor(QPalette::WindowText, kPanelText);
  TileIDInstructions->setPalette(prompt);
  QPalette field = theTileID->palette();
  field.setColor(QPalette::Text, kPanelText);
  field.setColor(QPalette::Base, kAllWhite);
  theTileID->setPalette(field);

  // Without a code the button starts disabled, and theTileID_TextChanged enables it once an ID has
  // been typed.
  CalibrateButton->setEnabled(!theText().isEmpty());
  // The timer is bound to this window, so the confirmation does not come up for a window destroyed
  // within that second.
  if (!theText().isEmpty()) QTimer::singleShot(1000, this, &CalibrationWindow::doCalibrate);
}

void CalibrationWindow::CreateControls() {
  setFixedSize(960, 377);
  const QFont text = Fonts::font(QStringLiteral("Arial"), 16);
  Label6 = label(this, Translations::kDeviceCalibration(), Fonts::font(QStringLiteral("Arial Bold"), 16),
                 QRect(20, 20, 487, 22), false);
  Label2 = label(this, Translations::kCalibrationInstructions(), text, QRect(20, 54, 460, 157), true);
  Label5 = label(this, Translations::kCalibrationTileInstructions(), text, QRect(20, 223, 460, 61), true);
  SimpleButton1->setGeometry(20, 317, 165, 40);
  CalibrateButton->setGeometry(197, 317, 165, 40);
  ProgressWheel1->setGeometry(374, 327, 16, 16);

  Rectangle1 = new QWidget(this);
  Rectangle1->setGeometry(519, 0, 441, 377);
  Rectangle1->setAutoFillBackground(true);
  // Children of the panel are placed in window coordinates, less the panel's offset.
  const QPoint panel = Rectangle1->pos();
  // For this picture, window position 627, 20 less the panel's 519, 0 gives 108, 20 inside the
  // panel.
  Canvas2 = picture(Rectangle1, GenericCalibrationTile(), QRect(QPoint(627, 20) - panel, QSize(116, 200)));
  Canvas1 = picture(Rectangle1, GenericCalibrationVexo(), QRect(QPoint(752, 20) - panel, QSize(123, 93)));
  ReadBarcode = new SimpleButton(Rectangle1);
  ReadBarcode->setGeometry(QRect(QPoint(539, 232) - panel, QSize(394, 40)));
  ReadBarcode->setCaption(Translations::kClickForQR());
  ReadBarcode->setAlignment(SimpleButton::Center);
  TileIDInstructions = label(Rectangle1, Translations::kOrEnterCalID(), Fonts::font(QStringLiteral("Arial Bold"), 12),
                             QRect(QPoint(519, 283) - panel, QSize(441, 22)), false);
  TileIDInstructions->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  theTileID = new OutlinedLineEdit(Rectangle1);
  theTileID->setGeometry(QRect(QPoint(615, 317) - panel, QSize(249, 43)));
  theTileID->setFont(Fonts::font(QStringLiteral("Courier New Bold"), 26));
  theTileID->setAlignment(Qt::AlignCenter);
  theTileID->setMaxLength(5);
  theTileID->setAttribute(Qt::WA_MacShowFocusRect, false);

  connect(theTileID, &QLineEdit::textChanged, this, &CalibrationWindow::theTileID_TextChanged);
  connect(ReadBarcode, &SimpleButton::Pressed, this, &CalibrationWindow::ReadBarcode_Pressed);
  connect(CalibrateButton, &SimpleButton::Pressed, this, &CalibrationWindow::CalibrateButton_Pressed);
}

void CalibrationWindow::theTileID_TextChanged() {
  // The field takes five characters at most and the ID needs five after trimming, so a leading
  // space counts against it: a space and four digits trim to four, and the button stays disabled.
  CalibrateButton->setEnabled(theTileID->text().trimmed().size() == 5);
}

void CalibrationWindow::ReadBarcode_Pressed() {
  // No context object is given on purpose of this order: close leads to the window's deletion, and
  // a timer bound to the window would be lost before the scanner opened.
  QTimer::singleShot(100, &MainGUI::BeginScan);
  close();
}

// Runs from the button and from the constructor's timer. Declining the confirmation returns before
// a control is touched, so the window stays ready for another press.
void CalibrationWindow::doCalibrate() {
  if (!confirmCalibration(this)) return;
  ProgressWheel1->show();
  CalibrateButton->setEnabled(false);
  // Reading a new code closes the window and with it the listener, so the button is locked while a
  // result is awaited.
  ReadBarcode->setEnabled(false);
  const QString code = !theText().isEmpty() ? theText().trimmed() : theTileID->text().trimmed();
  // True means waiting for the notifier, with the wheel turning and the controls locked. False
  // means that no calibration began, and the lines below undo the locking.
  if (startCalibration(code)) return;
  ProgressWheel1->hide();
  ReadBarcode->setEnabled(true);
  CalibrateButton->setEnabled(true);
  theTileID->setEnabled(true);
}

void CalibrationWindow::Opening() { reportScreen(QStringLiteral("Calibrate"), QStringLiteral("CalibrationWindow")); }

// Called by the base class before it shows the failure message. Calibrate goes off here, and
// theTileID_TextChanged turns it on again at the next edit that leaves a five-character ID.
void CalibrationWindow::enterFailedState() {
  theTileID->setEnabled(true);
  theTileID->setReadOnly(false);
  CalibrateButton->setEnabled(false);
  ReadBarcode->setEnabled(true);
}

QString CalibrationWindow::failureMessage(VEXO::CommandStatus status) const {
  switch (status) {
    case VEXO::CommandStatus::WrongTile: return Translations::kCalibrationIncorrectTileID();
    case VEXO::CommandStatus::LowBattery: return Translations::kCalibrationLowBattery();
    case VEXO::CommandStatus::AmbientLight: return Translations::kCalibrationAmbientLight();
    default: return Translations::kPleaseTryAgain();
  }
}

void CalibrationWindow::CancelClosing() { deviceMenu::CloseFirstOpen(); }

// Cancel, a successful result and the QR-code button all end in close, so the device menu is dealt
// with here once for the three. The base call must stay: it deregisters the listener.
void CalibrationWindow::closeEvent(QCloseEvent* event) {
  CancelClosing();
  CalibrationWindowBase::closeEvent(event);
}
