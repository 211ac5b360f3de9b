// The visualiser window: its controls at their designed places, its two ways of being filled,
// and its opening and closing.
#include "visualiser/Visualizer3D.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "colour/cmSpectral.h"
#include "colour_views/ColorBar.h"
#include "colour_views/LibraryColors.h"
#include "controls/LockingLayout.h"
#include "controls/MenuItems.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/T7NExtensionsWindows.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "platform/GA4.h"
#include "texts/Translations.h"
#include "visualiser/GamutCollection.h"
#include "visualiser/SceneView.h"

namespace {

using L = LockingLayout::Lock;

constexpr QSize kDesignSize(1200, 800);
constexpr QSize kMinimumSize(1100, 400);
constexpr int kMaximumSide = 32000;
constexpr int kPageTop = 52;  // the page panel's top: page controls are designed in window coordinates
// Each window opens this far right of and below the one opened before it: from (100, 80) to (122,
// 102).
constexpr int kCascadeStep = 22;
constexpr int kFramedAfterMs = 1500;
constexpr int kAbsoluteColorimetric = 3;
const QString kSeparator = QStringLiteral(" - ");

// Shared by every visualiser window and read when attachGamutLater starts a timer, so a new value
// leaves timers already running as they are.
int gGamutWaitMs = 500;
// A QPointer turns null when its window is deleted, so the next window never reads the position of
// one that is gone.
QPointer<QWidget> gLastPlaced;  // the visualiser window opened last, for cascading

// The legend's white circle or square with a black border.
class LegendShape : public QWidget {
public:
  LegendShape(QWidget* parent, bool round) : QWidget(parent), mRound(round) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, mRound);
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    painter.setBrush(QColor(255, 255, 255));
    // A one-pixel pen is centred on its path. Moving the path in by half a pixel puts the border
    // on whole pixels: a 24 by 24 widget is drawn from 0.5 to 23.5, so the line fills 0 to 24 and
    // nothing is cut off.
    const QRectF inside = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    mRound ? painter.drawEllipse(inside) : painter.drawRect(inside);
  }

private:
  bool mRound;
};

void place(QWidget* control, const QString& name, const QRect& geometry, LockingLayout::Locks locks) {
  control->setObjectName(name);
  control->setGeometry(geometry);
  LockingLayout::lock(control, locks);
}

QLabel* legendLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry) {
  auto* label = new QLabel(text, parent);
  // QFontInfo gives the size in pixels even when the font was set in points, where
  // QFont::pixelSize() would return -1.
  label->setFont(Fonts::font(QStringLiteral("Arial"), QFontInfo(label->font()).pixelSize()));  // the default size
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
  label->setPalette(palette);
  place(label, name, geometry, L::LockLeft | L::LockBottom);
  return label;
}

// Without focus, a click on one of these buttons leaves the keyboard where it was, so the scene's
// zoom keys go on working after it.
SimpleButton* outlinedButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
  auto* button = new SimpleButton(parent);
  button->setCaption(caption);
  button->setAlignment(1);
  button->setFontSize(0);
  button->setFocusPolicy(Qt::NoFocus);
  place(button, name, geometry, L::LockLeft | L::LockBottom);
  return button;
}

}  // namespace

// A negative wait counts as 0. Even at 0 the solid is attached from the event loop, not inside the
// constructor that asked for it.
void Visualizer3D::setGamutWait(int milliseconds) { gGamutWaitMs = std::max(milliseconds, 0); }

// --- Layout --------------------------------------------------------------------------------

Visualizer3D::Visualizer3D(QWidget* parent) : QWidget(parent, Qt::Window) {
  T7NGUI::ensureColorsLoaded();
  _Layout();
  CreateControls();
  connectHandlers();
  MyControl_Open();
}

Visualizer3D::~Visualizer3D() {
  // This body runs before the members and the child widgets are destroyed, so the scene has no
  // listener left while the view is being taken down.
  if (MyScene) MyScene->setChangeListener({});
}

void Visualizer3D::_Layout() {
  // Qt deletes the window once it is closed, so it has to be created with new, and a plain pointer
  // to it is invalid after closing.
  setAttribute(Qt::WA_DeleteOnClose);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(255, 255, 255));  // until the window opens
  setPalette(palette);
  // The application's menu bar on top; the controls on a content area below it, in whose
  // coordinates they are designed. Sizes and limits are those of the content area.
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->setSpacing(0);
  mMenuBar = MenuItems::showApplicationMenuBar(this);
  if (mMenuBar) frame->setMenuBar(mMenuBar);
  mContent = new QWidget(this);
  mContent->setObjectName(QStringLiteral("Content"));
  mContent->setMinimumSize(kMinimumSize);
  mContent->setMaximumSize(kMaximumSide, kMaximumSide);
  mContent->resize(kDesignSize);
  frame->addWidget(mContent);
  // The menu bar's height is added to every window size, so that the limits hold for the content
  // area. With a bar 24 high the window starts at 1200 by 824 and goes down to 1100 by 424.
  // Without a bar nothing is added.
  const QSize bar(0, mMenuBar ? mMenuBar->sizeHint().height() : 0);
  setWindowTitle(QString());
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowFullscreenButtonHint);
  resize(kDesignSize + bar);
  setMinimumSize(kMinimumSize + bar);
  setMaximumSize(QSize(kMaximumSide, kMaximumSide) + bar);
  placeCascaded();
}

void Visualizer3D::placeCascaded() {
  // The first window, or one opened after the last one was deleted, is not moved and gets its
  // place from the system.
  if (gLastPlaced && gLastPlaced != this) move(gLastPlaced->pos() + QPoint(kCascadeStep, kCascadeStep));
  gLastPlaced = this;
}

void Visualizer3D::CreateControls() {
  // Two pages: 0 holds the colour list with its buttons, 1 the colour bar. The public constructors
  // choose between them by these numbers.
  mPagePanel1 = new PagePanel(mContent, 2, QRect(0, kPageTop, 408, 695));
  mPagePanel1->setObjectName(QStringLiteral("PagePanel1"));
  mPagePanel1->setFocusPolicy(Qt::NoFocus);
  LockingLayout::lock(mPagePanel1, L::LockLeft | L::LockTop | L::LockBottom);
  createPageControls();
  mMyControl = new SceneView(mContent);
  place(mMyControl, QStringLiteral("MyControl"), QRect(412, 52, 768, 695), L::LockAll);
  createBottomControls();
  // The tab order is a chain, each call continuing from the control the one before ended with:
  // scene, slider, colour list, colour bar. All four must exist by now, which is why this comes
  // last.
  setTabOrder(mMyControl, mSlider1);
  setTabOrder(mSlider1, mColorList);
  setTabOrder(mColorList, mColorBar1);
}

void Visualizer3D::createPageControls() {
  QWidget* colours = mPagePanel1->page(0);
  mColorList = new LibraryColors(colours);
  // Subtracting kPageTop turns window coordinates into page coordinates: the list runs from 0 to
  // 610, and the buttons designed at 674 start at 622, twelve below it.
  place(mColorList, QStringLiteral("ColorList"), QRect(20, 52 - kPageTop, 380, 610), L::LockLeft | L::LockTop | L::LockBottom);
  mColorList->setFont(Fonts::font(QStringLiteral("Arial Bold"), 18));
  mColorList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mColorList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mColorList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  mColorList->setSelectionRequired(true);
  mColorList->setFrameShape(QFrame::NoFrame);
  mdeleteColorButton = outlinedButton(colours, QStringLiteral("deleteColorButton"), Translations::kRemoveSelection(),
                                      QRect(208, 674 - kPageTop, 178, 60));
  // Nothing is selected yet; ColorList_ShowColor enables the button as soon as the list has
  // selected rows.
  mdeleteColorButton->setEnabled(false);
  mImportColors = outlinedButton(colours, QStringLiteral("ImportColors"), Translations::kImportFromFile(),
                                 QRect(20, 674 - kPageTop, 176, 60));

  mColorBar1 = new ColorBar(mPagePanel1->page(1));
  place(mColorBar1, QStringLiteral("ColorBar1"), QRect(20, 52 - kPageTop, 380, 683), L::LockLeft | L::LockTop | L::LockBottom);
  mColorBar1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mColorBar1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mColorBar1->setSelectionMode(QAbstractItemView::SingleSelection);
  mColorBar1->setFrameShape(QFrame::NoFrame);
  mColorBar1->GetMode = [] { return qint64(7); };
  mPagePanel1->setCurrentIndex(0);
}

void Visualizer3D::createBottomControls() {
  mSlider1 = new QSlider(Qt::Horizontal, mContent);
  place(mSlider1, QStringLiteral("Slider1"), QRect(893, 761, 100, 23), L::LockLeft | L::LockBottom);
  // Percent of opacity: Slider1_ValueChanged divides by 100, so 35 becomes 0.35. The starting
  // value of 100 matches the 1.0 that makeGamut gives a new solid; change both together.
  mSlider1->setRange(0, 100);
  mSlider1->setValue(100);
  mSlider1->setPageStep(20);
  mSlider1->setSingleStep(1);
  // With tracking on, valueChanged comes during the drag as well, so the solid fades while the
  // handle moves.
  mSlider1->setTracking(true);
  mSlider1->setTickPosition(QSlider::NoTicks);
  mProfileOpacityLabel = legendLabel(mContent, QStringLiteral("ProfileOpacityLabel"), Translations::kProfileOpacity(),
                                     QRect(778, 759, 103, 20));
  // The legend repeats the marker shapes of AddLabValues: the square stands for the boxes of
  // measured samples, the circle further down for the spheres of references.
  mConvertedSample = new LegendShape(mContent, false);
  place(mConvertedSample, QStringLiteral("ConvertedSample"), QRect(153, 761, 24, 24), L::LockLeft | L::LockBottom);
  mLabel1 = legendLabel(mContent, QStringLiteral("Label1"), Translations::kReference(), QRect(56, 762, 85, 20));
  mLabel2 = legendLabel(mContent, QStringLiteral("Label2"), Translations::kMeasuredSample(), QRect(189, 762, 197, 20));
  mSpotSample = new LegendShape(mContent, true);
  place(mSpotSample, QStringLiteral("SpotSample"), QRect(20, 759, 24, 24), L::LockLeft | L::LockBottom);
  mSimpleButton1 = outlinedButton(mContent, QStringLiteral("SimpleButton1"), Translations::kIdentifyReferences(),
                                  QRect(412, 745, 286, 40));
}

void Visualizer3D::connectHandlers() {
  connect(mColorList, &LibraryColors::ShowColor, this, &Visualizer3D::ColorList_ShowColor);
  connect(mdeleteColorButton, &SimpleButton::Pressed, this, &Visualizer3D::deleteColorButton_Pressed);
  connect(mImportColors, &SimpleButton::Pressed, this, &Visualizer3D::ImportColors_Pressed);
  connect(mColorBar1, &ColorBar::ShowPatch, this, &Visualizer3D::ColorBar1_ShowPatch);
  connect(mSlider1, &QSlider::valueChanged, this, &Visualizer3D::Slider1_ValueChanged);
  connect(mSimpleButton1, &SimpleButton::Pressed, this, &Visualizer3D::SimpleButton1_Pressed);
  // The handler returns true for a key it has used up. For other keys it returns false, and they
  // go on to the window.
  mMyControl->keyHandler = [this](QKeyEvent* event) { return MyControl_KeyDown(event); };
  addCloseKeys();
}

// --- Filling -------------------------------------------------------------------------------

Visualizer3D::Visualizer3D(const QList<std::shared_ptr<CMColor>>& colours, const QString& title, bool,
                           QWidget* parent)
    : Visualizer3D(parent) {
  mPagePanel1->setCurrentIndex(0);
  const auto tolerances = T7NCM::defaultTolerance();
  // The private constructor has finished by now, so an exception here still runs the destructor
  // and releases the controls and the scene.
  if (!tolerances) throw NilObjectException(QStringLiteral("The visualiser needs the colour settings loaded."));
  makeGamut(tolerances->selectedProfile);
  const QString name = title.trimmed();
  // A title that is empty or only spaces adds no separator, and the window then shows the profile
  // name alone.
  setWindowTitle(tolerances->CMYKProfileName + (name.isEmpty() ? QString() : kSeparator + name));
  // The solid is attached twice, after one wait and after two: at about 500 and 1000 ms with the
  // default wait.
  attachGamutLater(1);
  for (const auto& colour : colours)
    if (colour) addListedColour(colour);
  attachGamutLater(2);
}

Visualizer3D::Visualizer3D(const std::shared_ptr<PatchSet>& set, QWidget* parent) : Visualizer3D(parent) {
  mPagePanel1->setCurrentIndex(1);
  // Without a set there is no solid and no title; theActiveGamut stays empty, and the opacity
  // slider then does nothing.
  if (!set) return;
  const auto tolerances = set->getTolerances();
  makeGamut(tolerances->selectedProfile);
  // A profile name of nothing but spaces counts as missing here.
  const QString profileName = tolerances->CMYKProfileName.trimmed().isEmpty() ? QStringLiteral("<Custom Gamut>")
                                                                               : tolerances->CMYKProfileName;
  setWindowTitle(profileName + kSeparator + (set->Name.isEmpty() ? QStringLiteral("Untitled job") : set->Name));
  const auto patches = set->getAllPatches();
  // Both lists get one entry for each patch, empty where the patch or its value is missing, so
  // index i means the same patch in both.
  QList<std::shared_ptr<CMLab>> references, samples;
  for (const auto& patch : patches) {
    auto reference = patch ? patch->ReferenceLab() : nullptr;
    if (reference) reference->name = patch->Title;
    references << reference;
    samples << (patch ? patch->getSampleLab() : nullptr);
  }
  // A missing value still adds an empty marker. For patches A, none, C the list becomes A, empty,
  // C, and selecting row 2 shakes C; if the gap were skipped, row 2 would find nothing.
  for (const auto& reference : references) reference ? AddLabValues(reference, 1) : void(sourceColors << nullptr);
  for (const auto& sample : samples) sample ? AddLabValues(sample, 2) : void(destinationColours << nullptr);
  // The bar is filled after the markers, so a ShowPatch raised meanwhile finds sourceColors
  // complete.
  mColorBar1->setPatchSet(set);
  attachGamutLater(1);
}

void Visualizer3D::makeGamut(const std::shared_ptr<T7NCM::ICCProfile>& profile) {
  // Without a profile theActiveGamut stays empty, which attachGamutLater and the slider's handler
  // both check.
  if (!profile) return;
  auto gamut = std::make_shared<GamutCollection>();
  gamut->Constructor(profile, kAbsoluteColorimetric);
  gamut->node->setOpacity(1.0);
  // Kept only once it is fully built: if building throws, the window is left without a half-made
  // solid.
  theActiveGamut = gamut;
}

// The argument is a number of waits, not of attachments: 2 attaches once, after twice the wait.
// Since the window is the timer's context object, a window closed and deleted earlier cancels the
// call.
void Visualizer3D::attachGamutLater(int attachments) {
  if (!theActiveGamut) return;
  // Each attachment comes a wait after the one before it, as the window's build once waited
  // on the spot; a later attachment moves the solid behind every marker added meanwhile.
  QTimer::singleShot(gGamutWaitMs * attachments, this, [this] {
    if (theActiveGamut && MyScene) MyScene->rootNode()->addChild(theActiveGamut->node);
  });
}

std::shared_ptr<CMLab> Visualizer3D::labOf(const std::shared_ptr<CMColor>& colour) const {
  // A Lab colour is returned as the same object, not a copy, so a change to the result changes the
  // caller's colour. A null colour or one of another type gives null.
  if (auto lab = std::dynamic_pointer_cast<CMLab>(colour)) return lab;
  auto spectral = std::dynamic_pointer_cast<cmSpectral>(colour);
  if (!spectral) return nullptr;
  const auto tolerances = T7NCM::defaultTolerance();
  // The settings' illuminant and observer are used when settings are loaded, otherwise the
  // defaults of ToLab. This can throw, so both callers catch and leave out just the one colour.
  auto lab = tolerances ? spectral->ToLab(tolerances->defaultIll, tolerances->DefaultObs) : spectral->ToLab();
  if (lab) lab->name = spectral->name;
  return lab;
}

void Visualizer3D::addListedColour(const std::shared_ptr<CMColor>& colour) {
  std::shared_ptr<CMLab> lab;
  try {
    lab = labOf(colour);
  } catch (const std::exception& failure) {
    qWarning().noquote() << "The visualiser leaves out a colour without Lab values:" << failure.what();
    return;
  }
  if (!lab) {
    qWarning().noquote() << "The visualiser leaves out a colour that is neither Lab nor spectral:" << colour->name;
    return;
  }
  // The marker goes in before the row, because the list raises ShowColor as a colour is added and
  // the handler looks up the marker by row. A colour left out above adds neither, which keeps
  // entry i of sourceColors on row i.
  AddLabValues(lab, 1);
  mColorList->addColor(lab, false);
}

// --- Opening and closing -------------------------------------------------------------------

void Visualizer3D::MyControl_Open() {
  // MyView is a second pointer to the same view, not another one; the window still owns it as a
  // child of the content area.
  MyView = mMyControl;
  MyScene = std::make_shared<Scene3D::Scene>();
  MyView->setScene(MyScene);
  MyView->setBackgroundColor(Appearance::isDarkMode() ? QColor(0, 0, 0) : QColor(255, 255, 255));
  MyView->setAutoenablesDefaultLighting(true);
  // The camera has to come before RenderScene, which throws without one. resetPosition then builds
  // a second camera, at height 50 instead of 100, and the view ends up looking through that one.
  BuildDefaultcamera();
  RenderScene();
  resetPosition();
}

void Visualizer3D::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A show event comes again each time a hidden window is shown. The fitting and the opening steps
  // run for the first one only, so a window the user has since moved or resized is left alone.
  if (mOpened) return;
  mOpened = true;
  // Within the screen, once the window manager has framed the window and again when the frame
  // came late: the opacity slider and the buttons along the bottom stay within reach.
  for (const int delay : {0, kFramedAfterMs})
    QTimer::singleShot(delay, this, [this] {
      // The screen is looked up when the timer fires, so a window moved to another display in the
      // meantime is fitted to that one.
      if (const QScreen* display = screen()) T7NExtensions::FitWithin(this, display->availableGeometry());
    });
  // A window manager gives a new window the keyboard; without one, the window asks for it, or
  // its keys, the one way out of it there, would go nowhere.
  activateWindow();
  Event_Opening();
}

void Visualizer3D::Event_Opening() {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, T7NGUI::themeColor(T7NGUI::SmartWhite()));
  setPalette(palette);
  // The legend's texts are laid out black, as on the white of the window being built; on the
  // theme's background they take the theme's text colour, or they would vanish in the dark.
  for (QLabel* label : {mProfileOpacityLabel, mLabel1, mLabel2}) {
    QPalette text = label->palette();
    text.setColor(QPalette::WindowText, T7NGUI::themeColor(T7NGUI::SmartBlack()));
    label->setPalette(text);
  }
  GA4::ScreenChanged(QStringLiteral("Visualizer3D"), QStringLiteral("Visualizer3D"), this, {});
}

void Visualizer3D::closeEvent(QCloseEvent* event) {
  // The view is stopped and hidden first, while the window and its scene still exist; the deletion
  // set up in _Layout follows the close.
  Event_Closing();
  QWidget::closeEvent(event);
}

void Visualizer3D::Event_Closing() {
  if (!MyView) return;
  MyView->stop();
  MyView->hide();
}
