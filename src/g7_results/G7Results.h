#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "colour/T7NCMTypes.h"
#include "controls/LockingLayout.h"

class DotGainCanvas;
class G7PatchList;
class PagePanel;
class PatchSet;
class SimpleButton;
class SpiderPlot;
class ThemeLabel;

// The G7 verdict on one colour bar or measured job: on its summary page twelve summary rows
// (criterion, value, result), the spot-colour tally, the overall result, the a*b* spider plot
// and the tone-value curves; on its per-patch page one table row per patch. Below the pages a
// button switches between them and another exports the PDF report of the job on show.
//
// The panel's work is spread over four files: the summary (G7Results.cpp), the controls and
// their places (G7ResultsLayout.cpp), the per-patch table (G7ResultsTable.cpp) and the buttons
// (G7ResultsActions.cpp).
class G7Results : public QWidget {
  Q_OBJECT
public:
  using Labels = QList<ThemeLabel*>;
  // Opens a written report with the system's application for PDF files.
  using ReportOpener = std::function<void(const QString& file)>;

  explicit G7Results(QWidget* parent = nullptr);
  ~G7Results() override;

  // --- Summary (G7Results.cpp) -----------------------------------------------------------------

  // Shows the set, or empties the panel for none. The plot, the table and the report button are
  // refreshed on every call; the summary only for another set, a set changed since (its
  // UpdateVersion), or with force.
  void setPatchSet(const std::shared_ptr<PatchSet>& set, bool force);
  // Rewrites every summary row, the spot tally and the overall result from thePatchSet.
  void updateTests();
  // One summary row: criteria, value ("N/A" for none, at or below -255, NaN or infinite) and the
  // result word in the result's colour.
  void writeResults(const QString& criteria, double value, T7NCM::DEResults result, const Labels& labels);

  // The last set handed in that was not none; LastUpdate the UpdateVersion the summary was
  // worked out for, -1 after none was handed in.
  const std::shared_ptr<PatchSet>& thePatchSet() const { return mThePatchSet; }
  qint64 LastUpdate() const { return mLastUpdate; }

  // --- Host (G7ResultsActions.cpp) --------------------------------------------------------------

  // Asked when the report is requested: a set to go on with, none (or no handler) to stop. The
  // report is always of thePatchSet.
  std::function<std::shared_ptr<PatchSet>()> getPatchSet;

  // The opener of written reports; empty brings back the system's application.
  static void setReportOpener(ReportOpener opener);

  // --- Controls (G7ResultsLayout.cpp) ------------------------------------------------------------

  // A control by its name, and a member of a control set by name and index; none when unknown.
  QWidget* control(const QString& name, int index = -1) const;

  // Every label, in the order made.
  const Labels& labels() const { return mLabels; }

  PagePanel* PagePanel1() const { return mPagePanel1; }
  DotGainCanvas* allDotGain() const { return mallDotGain; }
  G7PatchList* datalist() const { return mdatalist; }
  SimpleButton* SimpleButton1() const { return mSimpleButton1; }

  ThemeLabel* ToneValueLabel() const { return mToneValueLabel; }
  ThemeLabel* outputValue(int index) const { return moutputValue.at(index); }
  ThemeLabel* InputValue(int index) const { return mInputValue.at(index); }
  SpiderPlot* SpiderPlot1() const { return mSpiderPlot1; }
  ThemeLabel* ProcessColorLabel2() const { return mProcessColorLabel2; }
  ThemeLabel* ProcessColorLabel1() const { return mProcessColorLabel1; }
  ThemeLabel* BlackResultsAvgL(int index) const { return mBlackResultsAvgL.at(index); }
  ThemeLabel* Black2() const { return mBlack2; }
  ThemeLabel* BlackResultsMaxL(int index) const { return mBlackResultsMaxL.at(index); }
  ThemeLabel* Black1() const { return mBlack1; }
  ThemeLabel* overallResults() const { return moverallResults; }
  ThemeLabel* NearNeutralLabel2() const { return mNearNeutralLabel2; }
  ThemeLabel* ResultLabel2() const { return mResultLabel2; }
  ThemeLabel* sResult() const { return msResult; }
  ThemeLabel* ValueLabel1() const { return mValueLabel1; }
  ThemeLabel* ToleranceLabel1() const { return mToleranceLabel1; }
  ThemeLabel* ResultLabel1() const { return mResultLabel1; }
  ThemeLabel* sFail() const { return msFail; }
  ThemeLabel* sCaution() const { return msCaution; }
  ThemeLabel* sPass() const { return msPass; }
  ThemeLabel* weightedDeltaCH2() const { return mweightedDeltaCH2; }
  ThemeLabel* NearNeutralLabel1() const { return mNearNeutralLabel1; }
  ThemeLabel* WeightedDeltaLResultsAvg(int index) const { return mWeightedDeltaLResultsAvg.at(index); }
  ThemeLabel* WeightedDeltaL1() const { return mWeightedDeltaL1; }
  ThemeLabel* WeightedDeltaCHResultsAvg(int index) const { return mWeightedDeltaCHResultsAvg.at(index); }
  ThemeLabel* weightedDeltaCH1() const { return mweightedDeltaCH1; }
  ThemeLabel* WeightedDeltaLResults(int index) const { return mWeightedDeltaLResults.at(index); }
  ThemeLabel* WeightedDeltaCHResults(int index) const { return mWeightedDeltaCHResults.at(index); }
  ThemeLabel* CMYKMaxResults(int index) const { return mCMYKMaxResults.at(index); }
  ThemeLabel* CMYKAverageResults(int index) const { return mCMYKAverageResults.at(index); }
  ThemeLabel* BlackResults(int index) const { return mBlackResults.at(index); }
  ThemeLabel* RGBResults(int index) const { return mRGBResults.at(index); }
  ThemeLabel* CMYResults(int index) const { return mCMYResults.at(index); }
  ThemeLabel* SubstrateResults(int index) const { return mSubstrateResults.at(index); }
  ThemeLabel* ResultLabel() const { return mResultLabel; }
  ThemeLabel* ValueLabel() const { return mValueLabel; }
  ThemeLabel* ToleranceLabel() const { return mToleranceLabel; }
  ThemeLabel* WeightedDeltaL() const { return mWeightedDeltaL; }
  ThemeLabel* NearNeutralLabel() const { return mNearNeutralLabel; }
  ThemeLabel* cmykMax() const { return mcmykMax; }
  ThemeLabel* CMYKAverage() const { return mCMYKAverage; }
  ThemeLabel* weightedDeltaCH() const { return mweightedDeltaCH; }
  ThemeLabel* Black() const { return mBlack; }
  ThemeLabel* RedGreenBlue() const { return mRedGreenBlue; }
  ThemeLabel* cmy() const { return mcmy; }
  ThemeLabel* substrateLabel() const { return msubstrateLabel; }
  ThemeLabel* ProcessColorLabel() const { return mProcessColorLabel; }
  SimpleButton* visualizeButton() const { return mvisualizeButton; }
  SimpleButton* ReportButton() const { return mReportButton; }

signals:
  // After every report export the host said go for that raised no error: cancelled, written or
  // not written (`failed`), so that a host that clears its sheet after an export keeps it on show
  // after a failure, for the user to export again.
  void ReportComplete(bool failed);

private:
  enum class TextStyle { Title, Heading, Caption, Figure, Axis };
  struct Face;
  struct LabelPlace;
  struct SummaryRow;

  // --- Layout (G7ResultsLayout.cpp) ---
  void _Layout();
  void CreateControls();
  void _CreateControls0();
  void _CreateControls1();
  void _CreateControls2();
  void createGraphColumn(QWidget* page);
  void createSummaryRows(QWidget* page);
  ThemeLabel* createLabel(QWidget* page, const LabelPlace& place, int index = -1);
  Labels createSet(QWidget* page, const QString& name, const QList<LabelPlace>& members);
  SimpleButton* createButton(QWidget* parent, const QString& name, const QString& caption, const QRect& frame,
                             LockingLayout::Locks locks);
  void enrol(QWidget* control, const QString& name, int index = -1);
  static const Face& faceOf(TextStyle style);

  // --- Summary (G7Results.cpp) ---
  static const QList<SummaryRow>& summaryRows();
  QString BuildCriteriaString(const QString& label, double tolerance) const;
  void clearAllLabels();
  void setNA(const Labels& labels);
  void writeSpotTally();
  void writeOverallResult();
  void showToneValueCurves();
  void showToneValueChart(bool shown);

  // --- Per-patch table (G7ResultsTable.cpp) ---
  void showAllData(const std::shared_ptr<PatchSet>& set);

  // --- Opening and buttons (G7ResultsActions.cpp) ---
  void Event_Opening();
  void allDotGain_Opening();
  void visualizeButton_Opening();
  void visualizeButton_Pressed();
  void SimpleButton1_Pressed();
  void ReportButton_Pressed();
  void exportReport();
  static ReportOpener& reportOpener();

  std::shared_ptr<PatchSet> mThePatchSet;
  qint64 mLastUpdate = 0;
  QHash<QString, QList<QWidget*>> mControls;
  Labels mLabels;

  PagePanel* mPagePanel1 = nullptr;
  DotGainCanvas* mallDotGain = nullptr;
  G7PatchList* mdatalist = nullptr;
  SimpleButton* mSimpleButton1 = nullptr;
  SpiderPlot* mSpiderPlot1 = nullptr;
  SimpleButton* mvisualizeButton = nullptr;
  SimpleButton* mReportButton = nullptr;

  ThemeLabel* mToneValueLabel = nullptr;
  Labels moutputValue, mInputValue;
  ThemeLabel *mNearNeutralLabel2 = nullptr, *moverallResults = nullptr, *mToleranceLabel = nullptr,
             *mValueLabel = nullptr, *mResultLabel = nullptr;
  ThemeLabel *msubstrateLabel = nullptr, *mProcessColorLabel = nullptr, *mcmy = nullptr, *mRedGreenBlue = nullptr,
             *mProcessColorLabel1 = nullptr, *mBlack = nullptr, *mBlack1 = nullptr, *mBlack2 = nullptr,
             *mProcessColorLabel2 = nullptr, *mCMYKAverage = nullptr, *mcmykMax = nullptr,
             *mNearNeutralLabel = nullptr, *mWeightedDeltaL = nullptr, *mWeightedDeltaL1 = nullptr,
             *mweightedDeltaCH = nullptr, *mweightedDeltaCH1 = nullptr;
  Labels mSubstrateResults, mCMYResults, mRGBResults, mBlackResults, mBlackResultsMaxL, mBlackResultsAvgL,
      mCMYKAverageResults, mCMYKMaxResults, mWeightedDeltaLResults, mWeightedDeltaLResultsAvg,
      mWeightedDeltaCHResults, mWeightedDeltaCHResultsAvg;
  ThemeLabel *mNearNeutralLabel1 = nullptr, *mToleranceLabel1 = nullptr, *mValueLabel1 = nullptr,
             *mResultLabel1 = nullptr, *mResultLabel2 = nullptr, *mweightedDeltaCH2 = nullptr, *msPass = nullptr,
             *msCaution = nullptr, *msFail = nullptr, *msResult = nullptr;
};
