#pragma once

#include <QHash>
#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "controls/LockingLayout.h"
#include "colour_views/MetadataTable.h"
#include "dialogs/ToleranceUpdateDialogue.h"

class CHGraph;
class Canvas;
class ColorBarPatchDefinition;
class ColorContainer;
class ColorContainerGray;
class DensityPrediction;
class LStarGraph;
class MetaDataTableCtrl;
class OrvelTextArea;
class OrvelTextField;
class PagePanel;
class PatchSet;
class QPushButton;
class RoundRectangle;
class SimpleButton;
class SpectralCurveDiagram;
class ThemeLabel;
class TintContainer;
class TintContainerBlack;
class cmSpectral;

namespace T7NCM {
class ToleranceSet;
}

// The view of one measured patch: reference, sample and their difference with the conditions
// each was measured under, the density prediction or tone values, the spectral, a*b* and L*
// graphs, the tolerance heading and warning, and the job's name, comments and metadata. A click
// on a tile asks the host for the larger view behind it.
class ColorMeasurementDashboard : public QWidget, public ToleranceDashboard {
  Q_OBJECT
public:
  using Labels = std::array<ThemeLabel*, 3>;  // condition rows: device, aperture, calibration

  explicit ColorMeasurementDashboard(QWidget* parent = nullptr);

  // Shows the patch (none: nothing selected) as a member of the patch set (may be none).
  void setPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch, const PatchSet* patches);
  // Repaints the caution and shows the warning text while currentTol differs from the settings'.
  void updateToleranceWarning();
  // Places the controls for the current width: the details column takes 280 pixels from 1138 on,
  // below that the result area keeps 851 and the column takes the rest (none below 851).
  void doResizeFired();

  // Opens the tolerance popover above ToleranceCaution, unless editing is blocked or the owner
  // does not permit an update (getCanUpdate unset or false). Each call opens a new one.
  void doPopToleranceChanger();
  // Raises UpdateToleranceRequested.
  void fireUpdateTolerances() override;

  // Job details; reading trims, writing keeps the text as given.
  QString getJobName() const;
  void setJobName(const QString& name);
  QString getComment() const;
  void setComment(const QString& comment);
  QList<MetadataPair> getMetadata() const;
  void setMetadata(const QList<MetadataPair>& pairs);
  void clearMetadata();

  // Asked by the host; unset answers false. isReadOnly is asked once, when the dashboard opens.
  std::function<bool()> getCanUpdate;
  std::function<bool()> isReadOnly;

  bool BlockEdit = false;  // read-only: no job detail edited, no tolerance update offered
  QImage cautionIcon;      // made on the first paint that needs it
  std::shared_ptr<const T7NCM::ToleranceSet> currentTol;  // of the patch on show
  QString ReferenceName;                                  // of the patch on show

  // The controls, by name.
  PagePanel* PagePanel1() const { return mPagePanel1; }
  RoundRectangle* ResultOval() const { return mResultOval; }
  DensityPrediction* prediction() const { return mPrediction; }
  ThemeLabel* ClickToExpandDensityDE1() const { return mClickToExpandDensityDE1; }
  RoundRectangle* ResultOval1() const { return mResultOval1; }
  TintContainer* theTintContainer() const { return mTheTintContainer; }
  ThemeLabel* ClickToExpandDensityDE3() const { return mClickToExpandDensityDE3; }
  RoundRectangle* ResultOval_Black() const { return mResultOval_Black; }
  ThemeLabel* ClickToExpandDensityDE4() const { return mClickToExpandDensityDE4; }
  TintContainerBlack* TheTintContainerBlack() const { return mTheTintContainerBlack; }
  RoundRectangle* ResultBorder() const { return mResultBorder; }
  PagePanel* theDeltaPanel() const { return mTheDeltaPanel; }
  ColorContainer* labDelta() const { return mLabDelta; }
  ColorContainerGray* grayDelta() const { return mGrayDelta; }
  ThemeLabel* Delta411(int index) const { return mDelta411.at(index); }
  RoundRectangle* SampleOval() const { return mSampleOval; }
  ColorContainer* LabSample() const { return mLabSample; }
  ThemeLabel* Sample411(int index) const { return mSample411.at(index); }
  RoundRectangle* StandardOval() const { return mStandardOval; }
  ColorContainer* LabReference() const { return mLabReference; }
  ThemeLabel* Reference411(int index) const { return mReference411.at(index); }
  SimpleButton* addButton() const { return mAddButton; }
  SimpleButton* deleteButton() const { return mDeleteButton; }
  OrvelTextArea* comments() const { return mComments; }
  ThemeLabel* LabelComments() const { return mLabelComments; }
  ThemeLabel* labelMetadata() const { return mLabelMetadata; }
  ThemeLabel* ToleranceLabel() const { return mToleranceLabel; }
  ThemeLabel* clickInfo() const { return mClickInfo; }
  Canvas* ToleranceCaution() const { return mToleranceCaution; }
  RoundRectangle* spectralOval() const { return mSpectralOval; }
  SpectralCurveDiagram* specCurve() const { return mSpecCurve; }
  RoundRectangle* GraphBackground() const { return mGraphBackground; }
  CHGraph* abGraph() const { return mAbGraph; }
  LStarGraph* lGraph() const { return mLGraph; }
  ThemeLabel* LabelJobName() const { return mLabelJobName; }
  OrvelTextField* JobName() const { return mJobName; }
  MetaDataTableCtrl* MetadataList() const { return mMetadataList; }
  ThemeLabel* tolWarningText() const { return mTolWarningText; }
  QPushButton* buttonCopyResult() const { return mButtonCopyResult; }

signals:
  void ShowDensityDeltaE();
  void showLCHGraph();
  void ShowNumbers();
  void showSpectralCurve();
  // The owner replaces the colour bar's tolerances with a copy of the settings' and refreshes.
  void UpdateToleranceRequested();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  using Locks = LockingLayout::Locks;
  using Click = void (ColorMeasurementDashboard::*)();

  void CreateControls0();
  void CreateControls1();
  QRect local(QWidget* parent, const QRect& frame) const;  // dashboard coordinates to the parent's
  // Places a control given in the dashboard's coordinates inside its parent and locks it.
  template <typename Control>
  Control* place(Control* control, const QRect& frame, Locks locks);
  ThemeLabel* label(QWidget* parent, const QString& text, const QString& face, double size, const QRect& frame,
                    Locks locks, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
  RoundRectangle* rectangle(QWidget* parent, const QRect& frame, Locks locks);
  Labels conditionRows(QWidget* parent, int left, const std::array<int, 3>& tops);
  // The control takes the press, and its release raises the click.
  void clickable(QWidget* control, Click click);
  // Moves a control to a new left edge and width and locks it again from there.
  void setSpan(QWidget* control, double left, double width, Locks locks);

  void Event_Opening();
  void deleteButton_Pressed();
  void MetadataList_SelectionChanged();
  void buttonCopyResult_Pressed();
  void ToleranceCaution_Paint(QPainter& painter);
  bool showsMismatch() const;
  static void setColor411(const std::shared_ptr<cmSpectral>& first, const std::shared_ptr<cmSpectral>& second,
                          const Labels& labels, bool comparison);

  PagePanel* mPagePanel1 = nullptr;
  RoundRectangle* mResultOval = nullptr;
  DensityPrediction* mPrediction = nullptr;
  ThemeLabel* mClickToExpandDensityDE1 = nullptr;
  RoundRectangle* mResultOval1 = nullptr;
  TintContainer* mTheTintContainer = nullptr;
  ThemeLabel* mClickToExpandDensityDE3 = nullptr;
  RoundRectangle* mResultOval_Black = nullptr;
  ThemeLabel* mClickToExpandDensityDE4 = nullptr;
  TintContainerBlack* mTheTintContainerBlack = nullptr;
  RoundRectangle* mResultBorder = nullptr;
  PagePanel* mTheDeltaPanel = nullptr;
  ColorContainer* mLabDelta = nullptr;
  ColorContainerGray* mGrayDelta = nullptr;
  Labels mDelta411{};
  RoundRectangle* mSampleOval = nullptr;
  ColorContainer* mLabSample = nullptr;
  Labels mSample411{};
  RoundRectangle* mStandardOval = nullptr;
  ColorContainer* mLabReference = nullptr;
  Labels mReference411{};
  SimpleButton* mAddButton = nullptr;
  SimpleButton* mDeleteButton = nullptr;
  OrvelTextArea* mComments = nullptr;
  ThemeLabel* mLabelComments = nullptr;
  ThemeLabel* mLabelMetadata = nullptr;
  ThemeLabel* mToleranceLabel = nullptr;
  ThemeLabel* mClickInfo = nullptr;
  Canvas* mToleranceCaution = nullptr;
  RoundRectangle* mSpectralOval = nullptr;
  SpectralCurveDiagram* mSpecCurve = nullptr;
  RoundRectangle* mGraphBackground = nullptr;
  CHGraph* mAbGraph = nullptr;
  LStarGraph* mLGraph = nullptr;
  ThemeLabel* mLabelJobName = nullptr;
  OrvelTextField* mJobName = nullptr;
  MetaDataTableCtrl* mMetadataList = nullptr;
  ThemeLabel* mTolWarningText = nullptr;
  QPushButton* mButtonCopyResult = nullptr;

  QHash<QObject*, Click> mClicks;
  QObject* mPressed = nullptr;  // the control that took the last press
  bool mOpened = false;
};
