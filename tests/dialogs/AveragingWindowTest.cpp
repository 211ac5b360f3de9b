#include <QHeaderView>
#include <QTableWidget>

#include "colour/cmSpectralSet.h"
#include "colour/T7NCMScreen.h"
#include "controls/ResultNumbers.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "dialogs/AveragingWindow.h"
#include "graphs/AverageWidget.h"
#include "instruments/VEXODriver.h"
#include "support/GraphsTestSupport.h"
#include "support/InstrumentTestSupport.h"
#include "support/ModalDialogs.h"

namespace {

// An orange spot patch and readings of it a little stronger or weaker, sent as the instrument
// would, with an older listener standing in for the main window.
class AveragingWindowTest : public GraphsTest {
protected:
  void SetUp() override {
    GraphsTest::SetUp();
    patch = ColorBarPatchDefinition::CreateGenericReference(orange(), 100);
    ASSERT_TRUE(patch);
  }

  static std::shared_ptr<cmSpectral> reading(double strength, const QString& condition = "M0") {
    return std::make_shared<cmSpectral>(inkBands(480, strength), condition);
  }
  static void send(const std::shared_ptr<cmSpectral>& spectrum) {
    VEXO::AnnounceMeasurementComplete(cmSpectralSet(spectrum));
  }
  static QString cellText(const AveragingWindow& window, int row, int column) {
    const QTableWidgetItem* item = window.data->item(row, column);
    return item ? item->text() : QString();
  }
  static QString deltaE(const std::shared_ptr<cmSpectral>& first, const std::shared_ptr<cmSpectral>& second) {
    return ResultNumbers::formatInvariant(
        T7NCM::calculateDeltaE(current()->DeltaEType, first->ToLab("D50", "2"), second->ToLab("D50", "2")), 100,
        "##0.00");
  }

  EventLog mainWindow;  // registered before every window, so it hears what the window passes on
  std::shared_ptr<ColorBarPatchDefinition> patch;
};

TEST_F(AveragingWindowTest, ReadingsFillTheMatrixAndSummaries) {
  current()->DeltaEType = T7NCM::DeltaETypes::CMC;
  AveragingWindow window(patch);
  EXPECT_EQ(window.data->rowCount(), 0);
  EXPECT_EQ(window.data->columnCount(), 1);
  EXPECT_EQ(window.averagedLabValue->text(), "Averaged L*a*b* value: N/A");
  EXPECT_EQ(window.SampleCount->text(), "Sample Count: 0");
  EXPECT_EQ(window.AverageDeltaE->text(), "Average Delta E: N/A");
  EXPECT_EQ(window.HighestDeltaE->text(), "Highest Delta E: N/A");
  EXPECT_EQ(window.AverageWidget1->centroid, T7NCM::ScreenSimulation(lab(100, 0, 0)));
  EXPECT_FALSE(window.applyButton->isEnabled());

  const auto first = reading(0.6), second = reading(0.9), third = reading(1.0);
  send(first);
  EXPECT_EQ(window.AverageDeltaE->text(), "Average Delta E N/A");
  EXPECT_EQ(cellText(window, 0, 1), "0.00");
  EXPECT_TRUE(window.applyButton->isEnabled());
  send(second);
  send(third);
  EXPECT_EQ(mainWindow.count("MeasurementAvailable"), 3);  // accepted readings pass on

  ASSERT_EQ(window.data->rowCount(), 3);
  ASSERT_EQ(window.data->columnCount(), 4);
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(window.data->columnWidth(column), column == 0 ? 200 : 100);
  EXPECT_EQ(window.data->horizontalHeaderItem(0)->text(), "Sample");
  EXPECT_EQ(window.data->horizontalHeaderItem(3)->text(), "3");
  EXPECT_TRUE(cellText(window, 1, 0).startsWith("2: "));
  // CMC is not symmetric: every ordered pair is its own.
  EXPECT_EQ(cellText(window, 0, 2), deltaE(first, second));
  EXPECT_EQ(cellText(window, 1, 1), deltaE(second, first));
  EXPECT_NE(cellText(window, 0, 2), cellText(window, 1, 1));
  EXPECT_EQ(cellText(window, 2, 3), "0.00");

  // The summaries describe the first reading against the later ones.
  const auto lab1 = first->ToLab("D50", "2");
  const double d12 = T7NCM::calculateDeltaE(T7NCM::DeltaETypes::CMC, lab1, second->ToLab("D50", "2"));
  const double d13 = T7NCM::calculateDeltaE(T7NCM::DeltaETypes::CMC, lab1, third->ToLab("D50", "2"));
  EXPECT_EQ(window.SampleCount->text(), "Sample Count: 3");
  EXPECT_EQ(window.AverageDeltaE->text(), "Average Delta E: " + ResultNumbers::twoDecimals((d12 + d13) / 2));
  EXPECT_EQ(window.HighestDeltaE->text(), "Highest Delta E: " + ResultNumbers::twoDecimals(std::max(d12, d13)));

  // The mean is taken over the spectra, not over the Labs.
  ASSERT_TRUE(AveragingWindow::averaged);
  const QList<double> mean = AveragingWindow::averaged->GetCoordinates();
  for (qsizetype i = 0; i < mean.size(); ++i)
    EXPECT_NEAR(mean[i], (first->GetCoordinates()[i] + second->GetCoordinates()[i] + third->GetCoordinates()[i]) / 3,
                1e-12);
}

TEST_F(AveragingWindowTest, OnlyReadingsOfThePatchConditionAreTaken) {
  AveragingWindow window(patch);
  send(reading(0.8, "M1"));  // not the patch's condition: dropped for everyone
  VEXO::AnnounceMeasurementComplete(lab(50, 10, 10));
  VEXO::announceCommandComplete(0);
  EXPECT_EQ(window.samples.size(), 0);
  EXPECT_EQ(mainWindow.count("MeasurementAvailable"), 0);
  EXPECT_EQ(mainWindow.count("LabMeasurementAvailable"), 0);
  EXPECT_EQ(mainWindow.count("CommandCompleteStatus"), 1);
}

TEST_F(AveragingWindowTest, NoFormulaGivesMinusOneEverywhere) {
  for (auto type : {T7NCM::DeltaETypes::WeightedLCH, T7NCM::DeltaETypes::EvaluatedOnly}) {
    current()->DeltaEType = type;
    AveragingWindow window(patch);
    send(reading(0.7));
    send(reading(0.9));
    EXPECT_EQ(cellText(window, 0, 2), "-1.00");
    EXPECT_EQ(cellText(window, 1, 1), "-1.00");
    EXPECT_EQ(cellText(window, 1, 2), "0.00");
    EXPECT_EQ(window.AverageDeltaE->text(), "Average Delta E: -1.00");
    EXPECT_EQ(window.HighestDeltaE->text(), "Highest Delta E: -1.00");
  }
}

TEST_F(AveragingWindowTest, DeleteRemovesTheSelectedReadings) {
  AveragingWindow window(patch);
  const QList<std::shared_ptr<cmSpectral>> readings = {reading(0.6), reading(0.7), reading(0.8), reading(0.9)};
  for (const auto& spectrum : readings) send(spectrum);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QTest::keyClick(window.data, Qt::Key_Backspace);  // nothing selected: nothing goes
  EXPECT_EQ(window.samples.size(), 4);
  window.data->selectRow(0);
  window.data->selectRow(2);
  QTest::keyClick(window.data, Qt::Key_Down);  // other keys do nothing
  QTest::keyClick(window.data, Qt::Key_Delete);
  EXPECT_EQ(window.samples, (QList<std::shared_ptr<cmSpectral>>{readings[1], readings[3]}));
  EXPECT_EQ(window.data->rowCount(), 2);
  EXPECT_TRUE(cellText(window, 1, 0).startsWith("2: "));

  window.data->selectAll();
  QTest::keyClick(window.data, Qt::Key_Delete);
  EXPECT_EQ(window.data->rowCount(), 0);
  EXPECT_EQ(AveragingWindow::averaged, nullptr);
  EXPECT_EQ(window.averagedLabValue->text(), "Averaged L*a*b* value: N/A");
  EXPECT_FALSE(window.applyButton->isEnabled());
}

TEST_F(AveragingWindowTest, AReadingOfAnotherLengthLeavesNoMean) {
  AveragingWindow window(patch);
  send(reading(0.7));
  send(std::make_shared<cmSpectral>(QList<double>(20, 0.5), "M0"));  // 20 values: kept without any
  EXPECT_EQ(AveragingWindow::averaged, nullptr);
  EXPECT_FALSE(window.applyButton->isEnabled());
  EXPECT_EQ(window.averagedLabValue->text(), "Average Delta E: err");
  EXPECT_FALSE(window.averagingError->text().isEmpty());

  window.data->selectRow(1);
  QTest::keyClick(window.data, Qt::Key_Delete);
  EXPECT_TRUE(AveragingWindow::averaged);
  EXPECT_TRUE(window.applyButton->isEnabled());
  EXPECT_TRUE(window.averagingError->text().isEmpty());
}

TEST_F(AveragingWindowTest, DarkAppearanceWritesWhiteOnBlack) {
  Appearance::setDarkModeOverride(true);
  AveragingWindow window(patch);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QImage picture = window.grab().toImage();
  EXPECT_EQ(picture.pixelColor(840, 250), QColor(1, 1, 1));
  const QRect count = window.SampleCount->geometry();
  bool white = false;
  for (int x = count.left(); x < count.right() && !white; ++x)
    for (int y = count.top(); y < count.bottom() && !white; ++y) white = picture.pixelColor(x, y) == QColor(255, 255, 255);
  EXPECT_TRUE(white);
}

TEST_F(AveragingWindowTest, OnlySaveReturnsTheMean) {
  const auto sample = reading(0.8);
  patch->setSampleValue(sample);
  const auto added = reading(0.6);

  duringNextModal<AveragingWindow>([&](AveragingWindow& window) {
    EXPECT_EQ(window.samples.size(), 1);
    send(added);
    window.applyButton->Press();
  });
  const auto saved = AveragingWindow::ApplyAveragedMeasurement(patch);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->MeasurementMode, "M0");
  EXPECT_DOUBLE_EQ(saved->GetCoordinates()[10], (sample->GetCoordinates()[10] + added->GetCoordinates()[10]) / 2);
  EXPECT_EQ(AveragingWindow::averaged, nullptr);

  duringNextModal<AveragingWindow>([&](AveragingWindow& window) {
    send(added);
    window.GraphButton->Press();
  });
  EXPECT_EQ(AveragingWindow::ApplyAveragedMeasurement(patch), nullptr);
  duringNextModal<AveragingWindow>([&](AveragingWindow& window) {
    send(added);
    window.close();
  });
  EXPECT_EQ(AveragingWindow::ApplyAveragedMeasurement(patch), nullptr);

  // The window's listener is gone once it has closed.
  send(added);
  EXPECT_EQ(mainWindow.count("MeasurementAvailable"), 4);
}

// From the list, where the keyboard is, Return saves the mean as Save does and Escape leaves as
// Cancel does; without a mean Return keeps the window open.
TEST_F(AveragingWindowTest, ReturnSavesAndEscapeCancelsFromTheList) {
  duringNextModal<AveragingWindow>([&](AveragingWindow& window) {
    window.data->setFocus();
    QTest::keyClick(window.data, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());  // no reading: nothing to save yet
    send(reading(0.6));
    QTest::keyClick(window.data, Qt::Key_Enter, Qt::KeypadModifier);
  });
  EXPECT_TRUE(AveragingWindow::ApplyAveragedMeasurement(patch));

  duringNextModal<AveragingWindow>([&](AveragingWindow& window) {
    send(reading(0.6));
    window.data->setFocus();
    QTest::keyClick(window.data, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(AveragingWindow::ApplyAveragedMeasurement(patch), nullptr);
}

}  // namespace
