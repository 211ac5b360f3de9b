// The library manager's controls, each at its designed place in the page's own coordinates
// (also those on a page panel or a rectangle), locked to the edges it keeps its distance to, and
// the binding of their events to the page's handlers.
#include <QTimer>

#include "colour/T7NGUI.h"
#include "colour_views/ColorContainer.h"
#include "colour_views/LibraryColors.h"
#include "colour_views/MeasurementButton.h"
#include "controls/OrvelTextArea.h"
#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/RoundRectangle.h"
#include "controls/SimpleButton.h"
#include "colour_views/SpotLibraryListBox.h"
#include "controls/ThemeLabel.h"
#include "graphs/SpectralCurveWidget.h"
#include "libraries/LibraryManager.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

namespace {

using L = LockingLayout::Lock;
// Opposite edges locked together make a control stretch, so this set follows the page's width at a
// fixed height. A set with one edge per direction, such as kTR, keeps the control's size and moves
// it with that corner.
constexpr LockingLayout::Locks kLTR = L::LockLeft | L::LockTop | L::LockRight;
constexpr LockingLayout::Locks kLT = L::LockLeft | L::LockTop;
constexpr LockingLayout::Locks kTR = L::LockTop | L::LockRight;
constexpr LockingLayout::Locks kRB = L::LockRight | L::LockBottom;
constexpr LockingLayout::Locks kLB = L::LockLeft | L::LockBottom;
constexpr LockingLayout::Locks kTRB = L::LockTop | L::LockRight | L::LockBottom;

// One constant group is built on the first call and shared by the controls that ask for it, so a
// caller must not expect a group of its own to modify.
std::shared_ptr<const T7NGUI::ColorGroup> black() {
  static const auto group = std::make_shared<const T7NGUI::ColorGroup>(QColor(0, 0, 0));
  return group;
}
std::shared_ptr<const T7NGUI::ColorGroup> white() {
  static const auto group = std::make_shared<const T7NGUI::ColorGroup>(QColor(255, 255, 255));
  return group;
}

// The placeholder that the measurement values show from their creation.
const QString kNA = QStringLiteral("N/A");

}  // namespace

// Converts a rectangle given in the page's coordinates into those of the control's parent. For a
// control at (837, 134) inside a rectangle placed at (817, 114), the parent's origin is subtracted
// and the control lands at (20, 20). The parent must already stand at its own place, because mapTo
// reads its current position, and it must be this page or a descendant of it.
void LibraryManager::place(QWidget* control, const QRect& inPage, LockingLayout::Locks locks) {
  QWidget* parent = control->parentWidget();
  const QPoint origin = parent == this ? QPoint() : parent->mapTo(this, QPoint());
  control->setGeometry(inPage.translated(-origin));
  LockingLayout::lock(control, locks);
}

// The caller chooses the horizontal alignment; vertical centring is always added. The black set
// here is a starting colour that bindOpenings replaces for the labels listed in mSmartBlackLabels.
ThemeLabel* LibraryManager::label(QWidget* parent, const QString& face, double size, const QString& text,
                                  const QRect& inPage, LockingLayout::Locks locks, Qt::Alignment alignment) {
  auto* made = new ThemeLabel(parent, text, Fonts::font(face, size), alignment | Qt::AlignVCenter);
  made->setTextColor(black());
  place(made, inPage, locks);
  return made;
}

// Gives the page's buttons one common look. Callers change what differs afterwards, as the graph
// and reload buttons do with a font size of 18, so those calls have to follow this one.
SimpleButton* LibraryManager::button(QWidget* parent, const QString& caption, const QRect& inPage,
                                     LockingLayout::Locks locks) {
  auto* made = new SimpleButton(parent);
  made->setCaption(caption);
  made->setAlignment(SimpleButton::Center);
  made->setBold(false);
  made->setFontSize(0);
  made->reversedColor = black();
  place(made, inPage, locks);
  return made;
}

// Spell checking is off because search text is often a fragment or a code rather than a word.
OrvelTextField* LibraryManager::searchField(QWidget* parent, const QRect& inPage, LockingLayout::Locks locks) {
  auto* field = new OrvelTextField(parent);
  field->setHintText(Translations::kSearch());
  field->setAllowsSpellChecking(false);
  place(field, inPage, locks);
  return field;
}

// Builds the control tree from the outside in: the outer panel comes first because its pages are
// the parents of what follows. bindEvents and bindOpenings use the pointers set here, so they must
// run later.
void LibraryManager::CreateControls() {
  mPagePanel2 = new PagePanel(this, 2, QRect(0, 0, 1408, 792));
  // The panel received its geometry in the constructor, so it needs just its locks and does not go
  // through place.
  LockingLayout::lock(mPagePanel2, L::LockAll);
  QWidget* page = mPagePanel2->page(0);
  mLibraryListTitle1 =
      label(page, "Arial Bold", 18, Translations::kColorReferences(), QRect(448, 21, 235, 30), kLTR);
  mvisualizeButton = button(page, Translations::kGraph3D(), QRect(688, 21, 117, 30), kTR);
  mvisualizeButton->setFontSize(18);
  // Stays disabled until the colour list reports at least one row; bindOpenings makes that
  // connection.
  mvisualizeButton->setEnabled(false);
  createDetails();
  mLibraryListTitle2 = label(page, "Arial Bold", 18, Translations::kColorDetails(), QRect(817, 20, 468, 30), kTR);
  createColorColumn(page);
  createLibraryColumn(page);
  createLockCover();
  mTimer1 = new QTimer(this);
  // QTimer counts in milliseconds, so this is ten seconds. The timer is configured here but not
  // started.
  mTimer1->setInterval(10000);
  // The list copies the pointers, so it has to be filled after the functions above have created
  // the labels. The two large selection labels are left out because Label1_Opening handles them,
  // and so is the lock text, which keeps its black.
  mSmartBlackLabels = {mLibraryListTitle, mLibraryListTitle1, mLibraryListTitle2, mMeasurementInfoLabel,
                       mdeviceLabel,      mDeviceName,        msnLabel,           mdeviceSN,
                       mapertureLabel,    maperture,          mCalibrationLabel,  mdeviceCalibration,
                       mGuidLabel,        mcolorGUID,         mNotesField};
}

// Fills the details panel's three pages: 0 for no selection, 1 for a single colour's details and 2
// for several selected colours. Switching the page therefore swaps the whole group of controls at
// once.
void LibraryManager::createDetails() {
  mPagePanel1 = new PagePanel(mPagePanel2->page(0), 3, QRect(817, 62, 591, 636));
  LockingLayout::lock(mPagePanel1, kTRB);
  QWidget* details = mPagePanel1->page(1);
  mSpotColorDetails = new ColorContainer(details);
  place(mSpotColorDetails, QRect(817, 328, 160, 265), kTR);
  mRectangle1 = new RoundRectangle(details);
  mRectangle1->BorderColor = black();
  mRectangle1->FillColor = white();
  mRectangle1->BorderThickness = 1;
  mRectangle1->CornerSize = 60;
  place(mRectangle1, QRect(817, 114, 571, 202), kTR);
  // The curve is a child of the rounded rectangle and is moved and hidden with it. Its 531 by 162
  // area leaves a margin of 20 on each side of the 571 by 202 frame.
  mSpotSpectralCurve = new SpectralCurveWidget(mRectangle1);
  mSpotSpectralCurve->Small = [] { return true; };  // always drawn small on this page
  place(mSpotSpectralCurve, QRect(837, 134, 531, 162), kLTR);
  mLabel1 = label(mPagePanel1->page(0), "Arial Bold", 28, Translations::kNoSelection(), QRect(837, 103, 551, 537),
                  L::LockAll, Qt::AlignHCenter);
  createColorInfo(details);
  // The field ends at 837 + 467 = 1304 and the save button starts at 1316, which leaves a gap of
  // 12. The field stretches with the width while the button keeps its size at the right.
  mTheColorname = new OrvelTextField(details);
  mTheColorname->setHintText(Translations::kColorName());
  mTheColorname->setAllowsSpellChecking(false);
  place(mTheColorname, QRect(837, 62, 467, 40), kLTR);
  mcolorNotes = new OrvelTextArea(details);
  mcolorNotes->setAllowsSpellChecking(false);
  place(mcolorNotes, QRect(1009, 612, 381, 71), kTRB);
  mNotesField = label(details, "Arial Bold", 16, Translations::kComments(), QRect(837, 612, 150, 20), kLTR);
  mLabel2 = label(mPagePanel1->page(2), "Arial Bold", 28, Translations::kMultipleSelections(),
                  QRect(857, 112, 551, 537), kTRB, Qt::AlignHCenter);
  mSaveColorButton = button(details, QString(), QRect(1316, 62, 72, 40), kTR);
  mSaveColorButton->setAlignment(SimpleButton::Left);
  mSaveColorButton->setEnabled(false);
}

// Lays out captions and values as two columns inside one rounded frame. Captions span 1029 to 1130
// and values start at 1142; the rows follow each other at a step of about 34, from 388 down to
// 524. A new row has to keep that step and still fit above the frame's lower edge at 593.
void LibraryManager::createColorInfo(QWidget* page) {
  mColorinfoBackground = new RoundRectangle(page);
  mColorinfoBackground->BorderColor = black();
  mColorinfoBackground->FillColor = white();
  mColorinfoBackground->BorderThickness = 1;
  mColorinfoBackground->CornerSize = 60;
  place(mColorinfoBackground, QRect(1009, 328, 381, 265), kTR);
  // The labels are children of the frame, yet their rectangles stay in page coordinates, since
  // place does the conversion. The frame therefore has to be placed before the first label is
  // made.
  QWidget* info = mColorinfoBackground;
  const QString bold = QStringLiteral("Arial Bold"), narrow = QStringLiteral("Arial Narrow");
  mdeviceCalibration = label(info, narrow, 14, kNA, QRect(1142, 491, 228, 22), kLTR);
  mCalibrationLabel = label(info, bold, 14, Translations::kCalibration(), QRect(1029, 490, 101, 22), kLT);
  maperture = label(info, narrow, 14, kNA, QRect(1142, 456, 228, 22), kLTR);
  mapertureLabel = label(info, bold, 14, Translations::kAperture(), QRect(1029, 456, 101, 22), kLT);
  mdeviceSN = label(info, narrow, 14, kNA, QRect(1142, 422, 228, 22), kLTR);
  msnLabel = label(info, bold, 14, Translations::kDeviceSN(), QRect(1029, 422, 101, 22), kLT);
  mDeviceName = label(info, narrow, 14, kNA, QRect(1142, 388, 228, 22), kLTR);
  mdeviceLabel = label(info, bold, 14, Translations::kDevice(), QRect(1029, 388, 101, 22), kLT);
  mMeasurementInfoLabel = label(info, bold, 16, Translations::kMeasurementInfo(), QRect(1029, 336, 340, 22), kLTR);
  mcolorGUID = label(info, narrow, 14, kNA, QRect(1142, 524, 228, 22), kLTR);
  mGuidLabel = label(info, bold, 14, QStringLiteral("GUID"), QRect(1029, 524, 101, 22), kLT);
}

// Besides the colour column's own controls, this creates the library search field and the measure
// button that runs along the bottom of the page.
void LibraryManager::createColorColumn(QWidget* page) {
  mSearchLibrary = searchField(page, QRect(21, 62, 285, 40), kLT);
  msearchColor = searchField(page, QRect(318, 62, 486, 40), kLTR);
  mImportColors = button(page, Translations::kImportFromFile(), QRect(468, 639, 138, 60), kRB);
  mdeleteColorButton = button(page, Translations::kRemoveSelection(), QRect(618, 639, 138, 60), kRB);
  // Removing and adding colours start out disabled, while importing is available at once and has
  // its permission checked when pressed.
  mdeleteColorButton->setEnabled(false);
  maddColorButton = button(page, Translations::kManuallyAddColor(), QRect(318, 640, 138, 60), kRB);
  maddColorButton->setEnabled(false);
  mmeasureBtn = new MeasurementButton(page);
  mmeasureBtn->MeasurementCaption = Translations::kClickToMeasureANewLibraryColor();
  // Locked left, right and bottom but not at the top, so the button widens with the page and keeps
  // its height of 60.
  place(mmeasureBtn, QRect(20, 712, 1368, 60), L::LockLeft | L::LockRight | L::LockBottom);
}

// Creates the library list with its buttons, and also the colour list that stands beside it.
void LibraryManager::createLibraryColumn(QWidget* page) {
  mDeleteLibraryButton = button(page, Translations::kRemoveLibrary(), QRect(169, 639, 137, 60), kLB);
  mDeleteLibraryButton->setEnabled(false);
  mNewLibraryButton = button(page, Translations::kNewLibrary(), QRect(20, 639, 137, 60), kLB);
  mLibraryListTitle = label(page, "Arial Bold", 18, Translations::kColorLibraries(), QRect(29, 20, 224, 30), kLT);
  mColorList = new LibraryColors(page);
  mColorList->setFont(Fonts::font(QStringLiteral("Arial Bold"), 18));
  // Extended selection lets the user pick several colours with Shift and Ctrl, the case for which
  // the details panel has its third page.
  mColorList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  mColorList->setSelectionRequired(true);
  mColorList->setAcceptDrops(false);  // nothing dropped on the list is taken
  // This list is locked on all four sides and takes up the page's spare width and height. The
  // library list below is not locked at the right, so it grows in height alone.
  place(mColorList, QRect(318, 114, 487, 514), L::LockAll);
  mreloadButton = button(page, Translations::kReload(), QRect(318, 20, 118, 30), kLT);
  mreloadButton->setFontSize(18);
  mlibraryList = new SpotLibraryListBox(mPortal, page);
  mlibraryList->setFont(Fonts::font(QStringLiteral("Arial"), 12));
  mlibraryList->UserCanEdit = true;
  mlibraryList->identifier = QStringLiteral("LibraryManager");
  // The list receives the same busy flag that the import uses, so a rename and an import share one
  // busy state for the page.
  mlibraryList->setRenameWaitPage(this, &mBusy);
  place(mlibraryList, QRect(20, 113, 285, 514), L::LockLeft | L::LockTop | L::LockBottom);
}

// The cover is a second page of the outer panel, so showing it hides the complete working page
// instead of disabling controls one by one.
void LibraryManager::createLockCover() {
  QWidget* cover = mPagePanel2->page(1);
  mButtonLock = button(cover, Translations::kUnlock(), QRect(706, 314, 180, 60), kLT);
  mButtonLock->isReversed = true;
  mButtonLock->setSquare(true);
  mButtonLock->reversedColor = nullptr;  // SmartBlack once it opens, like every button
  madminLockText = label(cover, "Arial", 18, AdminLock::kadminLockFeatureLocked(), QRect(470, 260, 672, 42), kLT,
                         Qt::AlignHCenter);
  // It keeps the black it is made with; on a dark window it is drawn in the nearest colour
  // that reads there.
  madminLockText->setBackdrop(T7NGUI::BackgroundColor(), false);
}

// Must run after CreateControls, because connect needs existing senders. The page is the context
// object of these connections, so Qt drops them when the page is destroyed. The lambdas discard
// signal arguments that the handlers do not take.
void LibraryManager::bindEvents() {
  connect(mPagePanel2, &QStackedWidget::currentChanged, this, [this] { PagePanel2_PanelChanged(); });
  connect(mPagePanel1, &QStackedWidget::currentChanged, this, [this] { PagePanel1_PanelChanged(); });
  // Edits to the name and the notes go to the same handler as a page change, so that handler has
  // to cope with being called at each edit.
  connect(mTheColorname, &OrvelTextField::TextChanged, this, [this] { PagePanel1_PanelChanged(); });
  connect(mTheColorname, &OrvelTextField::enterPressed, this, [this] { TheColorname_enterPressed(); });
  connect(mcolorNotes, &OrvelTextArea::TextChanged, this, [this] { PagePanel1_PanelChanged(); });
  connect(mSaveColorButton, &SimpleButton::Pressed, this, [this] { SaveColorButton_Pressed(); });
  connect(mSearchLibrary, &OrvelTextField::TextChanged, this, [this] { SearchLibrary_TextChanged(); });
  connect(msearchColor, &OrvelTextField::TextChanged, this, [this] { searchColor_TextChanged(); });
  connect(mlibraryList, &SpotLibraryListBox::LibrarySelectionChanged, this,
          [this] { libraryList_LibrarySelectionChanged(); });
  // A request from the library list to show its colours takes the same path as typing in the
  // colour search field.
  connect(mlibraryList, &SpotLibraryListBox::ShowColors, this, [this] { searchColor_TextChanged(); });
  connect(mreloadButton, &SimpleButton::Pressed, this, [this] { reloadButton_Pressed(); });
  connect(mColorList, &LibraryColors::ShowColor, this,
          [this](const std::shared_ptr<CMColor>& colour) { ColorList_ShowColor(colour); });
  connect(mdeleteColorButton, &SimpleButton::Pressed, this, [this] { deleteColorButton_Pressed(); });
  connect(maddColorButton, &SimpleButton::Pressed, this, [this] { addColorButton_Pressed(); });
  connect(mmeasureBtn, &MeasurementButton::Pressed, this, [this] { measureBtn_Pressed(); });
  connect(mDeleteLibraryButton, &SimpleButton::Pressed, this, [this] { DeleteLibraryButton_Pressed(); });
  connect(mNewLibraryButton, &SimpleButton::Pressed, this, [this] { NewLibraryButton_Pressed(); });
  connect(mButtonLock, &SimpleButton::Pressed, this, [this] { ButtonLock_Pressed(); });
  connect(mButtonLock, &SimpleButton::Opening, this, [this] { doPositionButtonUnlock(); });
}

// The framework opens every control with its window. Qt shows a control on a hidden page only
// when that page is first shown, so the openings that give first colours and captions run here,
// once everything is built; the unlock button centres itself when it really opens.
void LibraryManager::bindOpenings() {
  // Both rounded frames use one handler and both large labels another, which keeps their first
  // appearance identical.
  Rectangle1_Opening(mRectangle1);
  Rectangle1_Opening(mColorinfoBackground);
  SpotSpectralCurve_Opening();
  Label1_Opening(mLabel1);
  Label1_Opening(mLabel2);
  mcolorNotes->setFont(QStringLiteral("Arial"), 10);
  SaveColorButton_Opening();
  // Offered while the colour list holds colours to show.
  connect(mColorList, &LibraryColors::Updated, mvisualizeButton,
          [this](qint64 rows) { mvisualizeButton->setEnabled(rows > 0); });
  connect(mvisualizeButton, &SimpleButton::Pressed, this, [this] { visualizeButton_Pressed(); });
  // Replaces the plain black that label() set with the theme's text colour, so a label missing
  // from the list would stay black on a dark theme.
  for (ThemeLabel* each : mSmartBlackLabels) each->setTextColor(T7NGUI::SmartBlack());
}
