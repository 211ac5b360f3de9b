// The G7 panel's controls: two pages, the 77 labels of the summary page with the spider plot and
// the dot-gain chart, the per-patch list, and the two buttons below the pages, each at its
// designed place and locked to the edges it keeps its distance to.
#include "colour/T7NGUI.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "graphs/DotGainCanvas.h"
#include "graphs/SpiderPlot.h"
#include "platform/Fonts.h"
#include "g7_results/G7Results.h"
#include "g7_results/G7ResultsTable.h"
#include "texts/Translations.h"

namespace {

using L = LockingLayout::Lock;

// The frames below are given in this size. The pages end at 552 and the buttons under them at 612,
// so a strip of 20 stays free at the bottom.
constexpr QSize kDesignSize(1016, 632);
constexpr QRect kPages(0, 0, 1016, 552);
const QString kNA = QStringLiteral("N/A");

// Left edges and widths of a summary row's caption and of the three members of its set.
constexpr int kCaptionLeft = 20, kCaptionWidth = 220;
// The criteria column reaches to 252 + 152 = 404 and so runs under the value column, which starts
// at 380. Criteria are aligned left and values right, which keeps the two texts apart as long as
// both are short.
constexpr int kCriteriaLeft = 252, kCriteriaWidth = 152;
constexpr int kValueLeft = 380, kValueWidth = 75;
constexpr int kResultLeft = 544, kResultWidth = 114;

}  // namespace

// Filled by position in the tables below, so the order of the fields matters. A field added
// anywhere but at the end shifts the values of every table; one added at the end with a default
// leaves them as they are.
struct G7Results::LabelPlace {
  QString name;
  ThemeLabel* G7Results::*member = nullptr;  // none for a member of a control set
  int left = 0, top = 0, width = 0;
  TextStyle style = TextStyle::Caption;
  Qt::Alignment alignment = Qt::AlignLeft;
  QString text;
  int height = 0;  // 0: the style's height
};

// The font and the standard label height that go with one text style.
struct G7Results::Face {
  const char* name;
  double size;
  int height;
};

// Title, heading, caption, figure and axis, in the order of TextStyle.
const G7Results::Face& G7Results::faceOf(TextStyle style) {
  // Indexed by the enumerator's value without a range check: a new TextStyle needs its entry here
  // at the same position. The table is static, so the reference handed out stays valid.
  static const Face faces[] = {
      {"Arial Bold", 28, 38}, {"Arial Bold", 18, 26}, {"Arial", 16, 22}, {"Courier New Bold", 16, 22},
      {"Arial Narrow", 12, 20}};
  return faces[int(style)];
}

// The order counts: the panel takes its design size before the controls are placed in it, and the
// opening handlers run last, when the members they may reach have been set.
G7Results::G7Results(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  _Layout();
  CreateControls();
  // The framework opened the panel and its controls with their window. Qt shows a control on a
  // hidden page only when the page is first shown, which may be long after the host has handed
  // in its first job: the opening runs here, once everything is built.
  Event_Opening();
  allDotGain_Opening();
  visualizeButton_Opening();
}

// The controls are children of the panel or of one of its pages, so Qt deletes them with it;
// mControls holds plain pointers and owns nothing.
G7Results::~G7Results() = default;

void G7Results::_Layout() {
  resize(kDesignSize);
  setFocusPolicy(Qt::NoFocus);
  // Transparent: the host's background shows between the controls.
  setAutoFillBackground(false);
}

// _CreateControls0 has to run first, since it makes the page panel whose pages are the parents of
// what the other two create.
void G7Results::CreateControls() {
  _CreateControls0();
  _CreateControls1();
  _CreateControls2();
}

// Names a control and files it under that name for control(). With index 2, "outputValue" becomes
// the object name "outputValue(2)" and takes slot 2 of its list, which grows to three entries. A
// negative index means a control without siblings: it keeps the bare name and takes slot 0.
// Enrolling a second control under the same name and slot replaces the first in the lookup, though
// not on the screen.
void G7Results::enrol(QWidget* control, const QString& name, int index) {
  control->setObjectName(index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index));
  QList<QWidget*>& members = mControls[name];
  const int at = qMax(index, 0);
  if (at >= members.size()) members.resize(at + 1);
  members[at] = control;
}

// Gives null for an unknown name or an index past the end, and adds no entry for it, as value()
// only reads. A negative index and 0 both find the first control, matching the slots that enrol()
// fills.
QWidget* G7Results::control(const QString& name, int index) const {
  return mControls.value(name).value(qMax(index, 0));
}

// Every label of the panel is made here, so mLabels ends up holding all of them in the order of
// creation. The place gives only the horizontal alignment; vertical centring is added for each
// label.
ThemeLabel* G7Results::createLabel(QWidget* page, const LabelPlace& place, int index) {
  const Face& face = faceOf(place.style);
  auto* label = new ThemeLabel(page, place.text, Fonts::font(face.name, face.size), place.alignment | Qt::AlignVCenter);
  enrol(label, place.name, index);
  // The layout's black, until the panel opens.
  label->setTextColor(std::make_shared<const T7NGUI::ColorGroup>(QColor(0, 0, 0)));
  // Result words stand in their result colour on the window's background; the axis labels are
  // opaque.
  label->setBackdrop(T7NGUI::SmartWhite(), place.style == TextStyle::Axis);
  label->setGeometry(place.left, place.top, place.width, place.height > 0 ? place.height : face.height);
  LockingLayout::lock(label, L::LockLeft | L::LockTop);
  // Members of a control set have no field of their own; they are reached through the returned
  // pointer, which the caller keeps in its list, or through control().
  if (place.member) this->*place.member = label;
  mLabels << label;
  return label;
}

// Makes the labels of one control set. The position in the list becomes the index, so a summary
// row's criteria, value and result are 0, 1 and 2, for instance "CMYResults(1)" for the value. The
// set's name replaces the one in each place, which the callers can leave empty.
G7Results::Labels G7Results::createSet(QWidget* page, const QString& name, const QList<LabelPlace>& members) {
  Labels set;
  for (int index = 0; index < members.size(); ++index) {
    LabelPlace member = members[index];
    member.name = name;
    set << createLabel(page, member, index);
  }
  return set;
}

// Gives the buttons their common look. Whatever differs, such as the font size, the enabled state
// and the reaction to a press, is set by the caller afterwards.
SimpleButton* G7Results::createButton(QWidget* parent, const QString& name, const QString& caption,
                                      const QRect& frame, LockingLayout::Locks locks) {
  auto* button = new SimpleButton(parent);
  enrol(button, name);
  button->setCaption(caption);
  button->setAlignment(SimpleButton::Center);
  button->setBold(false);
  button->setSquare(false);
  button->setFontSize(0);
  button->setFocusPolicy(Qt::NoFocus);
  button->setGeometry(frame);
  LockingLayout::lock(button, locks);
  return button;
}

// --- Page panel and graph column -------------------------------------------------------------------

void G7Results::_CreateControls0() {
  mPagePanel1 = new PagePanel(this, 2, kPages);
  enrol(mPagePanel1, QStringLiteral("PagePanel1"));
  // Tied to all four edges, the pages grow with the panel, and the 632 - 552 = 80 pixels below
  // them stay for the buttons.
  LockingLayout::lock(mPagePanel1, L::LockAll);
  createGraphColumn(mPagePanel1->page(0));
}

// Fills the column right of the summary rows, from 670 to 875. The chart's heading, its nine axis
// labels and its canvas all start hidden, so at first only the spider plot shows.
void G7Results::createGraphColumn(QWidget* page) {
  createLabel(page, {"ToneValueLabel", &G7Results::mToneValueLabel, 670, 281, 205, TextStyle::Heading,
                     Qt::AlignHCenter, QStringLiteral("TVI")})
      ->hide();
  const QStringList outputTexts = {"25%", "50%", "75%", "100%"};
  // Each label is 20 high and centred on its quarter of the canvas, which spans 310 to 460. For
  // 50% the middle is 375 + 10 = 385, which is 460 - 75. Moving or resizing the canvas means
  // working these out again.
  const int outputTops[] = {413, 375, 336, 297};
  for (int i = 0; i < outputTexts.size(); ++i) {
    moutputValue << createLabel(
        page, {"outputValue", nullptr, 854, outputTops[i], 37, TextStyle::Axis, Qt::AlignLeft, outputTexts[i]}, i);
  }
  const QStringList inputTexts = {"0%", "25%", "50%", "75%", "100%"};
  // The labels are 37 wide with centred text, so their middles follow the canvas from 702 to 852
  // to within three pixels: 0% stands at 686 + 18.5 = 704.5 and 75% at 796 + 18.5 = 814.5. Their
  // top, 460, is the canvas's lower edge.
  const int inputLefts[] = {686, 723, 760, 796, 832};
  for (int i = 0; i < inputTexts.size(); ++i) {
    mInputValue << createLabel(
        page, {"InputValue", nullptr, inputLefts[i], 460, 37, TextStyle::Axis, Qt::AlignHCenter, inputTexts[i]}, i);
  }
  for (ThemeLabel* axis : moutputValue + mInputValue) axis->hide();

  mallDotGain = new DotGainCanvas(page);
  enrol(mallDotGain, QStringLiteral("allDotGain"));
  mallDotGain->setGeometry(702, 310, 150, 150);
  LockingLayout::lock(mallDotGain, L::LockLeft | L::LockTop);
  mallDotGain->hide();

  mSpiderPlot1 = new SpiderPlot(page);
  enrol(mSpiderPlot1, QStringLiteral("SpiderPlot1"));
  mSpiderPlot1->alignment = SpiderPlot::TopLeft;
  mSpiderPlot1->setGeometry(670, 50, 205, 205);
  LockingLayout::lock(mSpiderPlot1, L::LockLeft | L::LockTop);
}

// --- Summary page's labels ---------------------------------------------------------------------------

void G7Results::_CreateControls1() {
  QWidget* page = mPagePanel1->page(0);
  // The names do not always tell what a label shows: NearNeutralLabel2 captions the overall
  // result, and in the tally below weightedDeltaCH2 captions the spot colours. Go by the text
  // given here.
  const QList<LabelPlace> headings = {
      {"NearNeutralLabel2", &G7Results::mNearNeutralLabel2, 20, 0, 307, TextStyle::Title, Qt::AlignLeft,
       Translations::kOverallResults()},
      {"overallResults", &G7Results::moverallResults, 411, 0, 252, TextStyle::Title, Qt::AlignLeft, kNA},
      {"ToleranceLabel", &G7Results::mToleranceLabel, 252, 44, 114, TextStyle::Heading, Qt::AlignLeft,
       Translations::kTolerance()},
      {"ValueLabel", &G7Results::mValueLabel, 380, 44, 75, TextStyle::Heading, Qt::AlignRight, Translations::kValue()},
      {"ResultLabel", &G7Results::mResultLabel, 544, 44, 114, TextStyle::Heading, Qt::AlignLeft,
       Translations::kResult()},
  };
  for (const LabelPlace& place : headings) createLabel(page, place);
  createSummaryRows(page);

  // The three counts stand under their headings because both rows use the same lefts and widths
  // and align right, with right edges at 307, 404 and 501. Change a column in both rows together.
  const QList<LabelPlace> tally = {
      {"NearNeutralLabel1", &G7Results::mNearNeutralLabel1, 20, 483, 220, TextStyle::Heading, Qt::AlignLeft,
       Translations::kSpotColors()},
      {"ToleranceLabel1", &G7Results::mToleranceLabel1, 217, 483, 90, TextStyle::Heading, Qt::AlignRight,
       Translations::kPassed()},
      {"ValueLabel1", &G7Results::mValueLabel1, 314, 483, 90, TextStyle::Heading, Qt::AlignRight,
       Translations::kCaution()},
      {"ResultLabel1", &G7Results::mResultLabel1, 411, 483, 90, TextStyle::Heading, Qt::AlignRight,
       Translations::kFailed()},
      {"ResultLabel2", &G7Results::mResultLabel2, 544, 483, 90, TextStyle::Heading, Qt::AlignLeft,
       Translations::kResult()},
      {"weightedDeltaCH2", &G7Results::mweightedDeltaCH2, 20, 508, 170, TextStyle::Caption, Qt::AlignLeft,
       Translations::kSpotColorResults()},
      {"sPass", &G7Results::msPass, 217, 508, 90, TextStyle::Figure, Qt::AlignRight, kNA},
      {"sCaution", &G7Results::msCaution, 314, 508, 90, TextStyle::Figure, Qt::AlignRight, kNA},
      {"sFail", &G7Results::msFail, 411, 508, 90, TextStyle::Figure, Qt::AlignRight, kNA},
      {"sResult", &G7Results::msResult, 544, 508, 90, TextStyle::Caption, Qt::AlignLeft, kNA},
  };
  for (const LabelPlace& place : tally) createLabel(page, place);
}

// Top to bottom: a caption with its set of three (criteria, value, result), or a group heading.
void G7Results::createSummaryRows(QWidget* page) {
  // `caption` is the object name of the row's label, while `text` is what it shows. `set` and
  // `setMember` go together: a group heading has neither, and the loop below tests only `set`
  // before it writes through `setMember`.
  struct Row {
    const char* caption;
    ThemeLabel* G7Results::*captionMember;
    QString text;
    int top;
    const char* set;  // none for a group heading
    Labels G7Results::*setMember;
  };
  // Four group headings and twelve rows with a set make 16 captions and 36 set members, 52 labels
  // in all. Captions and figures are 22 high and the closest rows stand 22 apart, as at 132 and
  // 154, so a taller face would make neighbouring rows overlap.
  const QList<Row> rows = {
      {"substrateLabel", &G7Results::msubstrateLabel, Translations::kSubstrate(), 75, "SubstrateResults",
       &G7Results::mSubstrateResults},
      {"ProcessColorLabel", &G7Results::mProcessColorLabel, Translations::kPrimaryandoverprint(), 106, nullptr, {}},
      {"cmy", &G7Results::mcmy, Translations::kCMYMax(), 132, "CMYResults", &G7Results::mCMYResults},
      {"RedGreenBlue", &G7Results::mRedGreenBlue, Translations::kRGBMax(), 154, "RGBResults", &G7Results::mRGBResults},
      {"ProcessColorLabel1", &G7Results::mProcessColorLabel1, Translations::kBlack(), 180, nullptr, {}},
      {"Black", &G7Results::mBlack, Translations::kBlackMax(), 205, "BlackResults", &G7Results::mBlackResults},
      {"Black1", &G7Results::mBlack1, Translations::kBlackwDLmax(), 228, "BlackResultsMaxL",
       &G7Results::mBlackResultsMaxL},
      {"Black2", &G7Results::mBlack2, Translations::kBlackwDLavg(), 250, "BlackResultsAvgL",
       &G7Results::mBlackResultsAvgL},
      {"ProcessColorLabel2", &G7Results::mProcessColorLabel2, Translations::kAllCMYK(), 281, nullptr, {}},
      {"CMYKAverage", &G7Results::mCMYKAverage, Translations::kCMYKAvg(), 306, "CMYKAverageResults",
       &G7Results::mCMYKAverageResults},
      {"cmykMax", &G7Results::mcmykMax, Translations::kCMYKMax(), 328, "CMYKMaxResults", &G7Results::mCMYKMaxResults},
      {"NearNeutralLabel", &G7Results::mNearNeutralLabel, Translations::kGray(), 359, nullptr, {}},
      {"WeightedDeltaL", &G7Results::mWeightedDeltaL, Translations::kWDLMax(), 383, "WeightedDeltaLResults",
       &G7Results::mWeightedDeltaLResults},
      {"WeightedDeltaL1", &G7Results::mWeightedDeltaL1, Translations::kWDLAvg(), 405, "WeightedDeltaLResultsAvg",
       &G7Results::mWeightedDeltaLResultsAvg},
      {"weightedDeltaCH", &G7Results::mweightedDeltaCH, Translations::kwDCHmax(), 428, "WeightedDeltaCHResults",
       &G7Results::mWeightedDeltaCHResults},
      {"weightedDeltaCH1", &G7Results::mweightedDeltaCH1, Translations::kwDCHavg(), 452, "WeightedDeltaCHResultsAvg",
       &G7Results::mWeightedDeltaCHResultsAvg},
  };
  for (const Row& row : rows) {
    if (!row.set) {
      // The first group heading is two points taller than the others.
      const int height = row.captionMember == &G7Results::mProcessColorLabel ? 28 : 0;
      // A height of 0 lets createLabel take the heading face's 26. With 28 the centred text of the
      // first heading stands one pixel lower.
      createLabel(page, {row.caption, row.captionMember, kCaptionLeft, row.top, kCaptionWidth, TextStyle::Heading,
                         Qt::AlignLeft, row.text, height});
      continue;
    }
    createLabel(page, {row.caption, row.captionMember, kCaptionLeft, row.top, kCaptionWidth, TextStyle::Caption,
                       Qt::AlignLeft, row.text});
    // The three members share the caption's top, so a row moves as a whole when its `top` changes.
    // Each starts as "N/A", which stays until a result is written over it.
    this->*row.setMember =
        createSet(page, row.set,
                  {{{}, nullptr, kCriteriaLeft, row.top, kCriteriaWidth, TextStyle::Figure, Qt::AlignLeft, kNA},
                   {{}, nullptr, kValueLeft, row.top, kValueWidth, TextStyle::Figure, Qt::AlignRight, kNA},
                   {{}, nullptr, kResultLeft, row.top, kResultWidth, TextStyle::Figure, Qt::AlignLeft, kNA}});
  }
}

// --- Per-patch list and the buttons -----------------------------------------------------------------

void G7Results::_CreateControls2() {
  mdatalist = new G7PatchList(mPagePanel1->page(1));
  enrol(mdatalist, QStringLiteral("datalist"));
  // The list leaves 20 of the page's 552 pixels free below it, and the locks keep that gap while
  // the list grows with the page. Its rows and column widths come later, from showAllData().
  mdatalist->setGeometry(0, 0, 1016, 532);
  LockingLayout::lock(mdatalist, L::LockAll);

  // A child of the summary page, so its frame is in that page's coordinates and it disappears with
  // the page. The other two buttons belong to the panel and stay in view on both pages.
  mvisualizeButton = createButton(mPagePanel1->page(0), QStringLiteral("visualizeButton"), QStringLiteral("Graph 3D"),
                                  QRect(716, 8, 117, 30), L::LockLeft | L::LockTop);
  mvisualizeButton->setFontSize(18);
  mvisualizeButton->setEnabled(false);
  mReportButton = createButton(this, QStringLiteral("ReportButton"), Translations::kSavereport(),
                               QRect(762, 552, 254, 60), L::LockRight | L::LockBottom);
  // Like the 3D button, it cannot be pressed until it is enabled elsewhere.
  mReportButton->setEnabled(false);
  for (SimpleButton* button : {mvisualizeButton, mReportButton})
    button->reversedColor = std::make_shared<const T7NGUI::ColorGroup>(QColor(0, 0, 0));
  // Tied left and right, this button takes up all change in width, while the report button keeps
  // its 254 and follows the right edge. In a panel 100 wider it spans 0 to 850 and the report
  // button starts at 862, so the gap of 12 remains.
  mSimpleButton1 = createButton(this, QStringLiteral("SimpleButton1"), Translations::kShowingSummaryMessage(),
                                QRect(0, 552, 750, 60), L::LockLeft | L::LockRight | L::LockBottom);

  connect(mSimpleButton1, &SimpleButton::Pressed, this, &G7Results::SimpleButton1_Pressed);
  connect(mReportButton, &SimpleButton::Pressed, this, &G7Results::ReportButton_Pressed);
}
