#include "dialogs/AveragingWindow.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <stdexcept>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "colour/ReadingAverages.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "controls/AlignedCellDelegate.h"
#include "controls/ConfirmationKey.h"
#include "controls/Graphics.h"
#include "controls/LockingLayout.h"
#include "colour_views/MeasurementButton.h"
#include "controls/ResultNumbers.h"
#include "controls/SimpleButton.h"
#include "controls/TextContrast.h"
#include "controls/ThemeLabel.h"
#include "graphs/AverageWidget.h"
#include "graphs/CHGraphMulti.h"
#include "graphs/LStarGraph.h"
#include "instruments/VEXODriver.h"
#include "model/ColorBarPatchDefinition.h"
#include "platform/Fonts.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "texts/Translations.h"

namespace {

const QString kTwoDecimals = QStringLiteral("##0.00");

// The headers of the reading columns are swatches of their readings, numbered like the rows.
class ReadingHeader : public QHeaderView {
public:
  explicit ReadingHeader(AveragingReadingList* list) : QHeaderView(Qt::Horizontal, list), mList(list) {}

protected:
  void paintSection(QPainter* painter, const QRect& rect, int column) const override {
    if (column < 1 || column > mList->rowLabs.size()) return QHeaderView::paintSection(painter, rect, column);
    runHandler("ReadingHeader paint", [&] {
      const std::shared_ptr<CMLab>& lab = mList->rowLabs[column - 1];
      painter->save();
      const QColor swatch = T7NCM::ScreenSimulation(lab);
      painter->fillRect(rect, swatch);
      painter->setFont(Fonts::font("Arial", 14));
      painter->setPen(TextContrast::onPatch(swatch));
      const QFontMetricsF metrics(painter->font());
      const QString number = QString::number(column);
      painter->drawText(QPointF(rect.left() + rect.width() / 2.0 - metrics.horizontalAdvance(number) / 2,
                                rect.top() + rect.height() / 2.0 + metrics.ascent() / 2),
                        number);
      painter->restore();
    });
  }

private:
  AveragingReadingList* mList;
};

// Decimal cells that still show the selection.
class ReadingCellDelegate : public AlignedCellDelegate {
public:
  using AlignedCellDelegate::AlignedCellDelegate;

protected:
  QColor background(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() > 0 && option.state.testFlag(QStyle::State_Selected)) return option.palette.highlight().color();
    return AlignedCellDelegate::background(option, index);
  }
};

bool isDeleteKey(int key) { return key == Qt::Key_Backspace || key == Qt::Key_Delete; }

QTableWidgetItem* cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

}  // namespace

AveragingReadingList::AveragingReadingList(QWidget* parent) : QTableWidget(parent) {
  setHorizontalHeader(new ReadingHeader(this));
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(28);
  setFont(Fonts::font("Arial", 16));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::MultiSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setDragEnabled(false);
  setItemDelegate(new ReadingCellDelegate(this));
  setColumnCount(1);
  setColumnWidth(0, 200);
  viewport()->setAutoFillBackground(false);
}

void AveragingReadingList::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(viewport());
    runHandler("AveragingReadingList background",
               [&] { painter.fillRect(viewport()->rect(), T7NGUI::themeColor(T7NGUI::SmartWhite())); });
  }
  QTableWidget::paintEvent(event);
}

// Rows are chosen with the mouse; the keyboard only removes them. Return, Enter and Escape are
// the window's, which saves or leaves as its buttons do.
void AveragingReadingList::keyPressEvent(QKeyEvent* event) {
  if (isConfirmationKey(event) || event->key() == Qt::Key_Escape)
    event->ignore();
  else
    event->accept();
}

void AveragingReadingList::keyReleaseEvent(QKeyEvent* event) {
  event->accept();
  if (isDeleteKey(event->key())) emit deleteRequested();
}

AveragingWindow::AveragingWindow(const std::shared_ptr<ColorBarPatchDefinition>& patch) : Std(patch) {
  createControls();
  Notifier1.MeasurementAvailable = [this](const cmSpectralSet& set) { return takeReading(set); };
  // Lab-only results cannot be averaged; nobody else may take them as a measurement meanwhile.
  Notifier1.LabMeasurementAvailable = [](const std::shared_ptr<CMLab>&) { return true; };
  Notifier1.CommandCompleteStatus = [](VEXO::CommandStatus) { return false; };
  Notifier1.Register();
  if (Std && Std->SampleValue()) samples << Std->SampleValue();
  updateAverages();
}

void AveragingWindow::createControls() {
  setWindowTitle(Translations::kMeasurementAveraging());
  resize(850, 684);
  setMinimumSize(850, 684);
  const QFont bold = Fonts::font("Arial Bold", 16), plain = Fonts::font("Arial", 14);
  const auto place = [](QWidget* control, QRect geometry, LockingLayout::Locks locks) {
    control->setGeometry(geometry);
    LockingLayout::lock(control, locks);
  };
  using L = LockingLayout;
  data = new AveragingReadingList(this);
  place(data, {20, 303, 810, 217}, L::LockAll);
  connect(data, &AveragingReadingList::deleteRequested, this, &AveragingWindow::removeSelectedReadings);
  MeasurementButton1 = new MeasurementButton(this);
  place(MeasurementButton1, {20, 532, 811, 60}, L::LockLeft | L::LockRight | L::LockBottom);
  connect(MeasurementButton1, &MeasurementButton::Pressed, this, [] {
    if (VEXO::isConnected() && !VEXO::isConnecting()) VEXO::Measure();
  });
  GraphButton = new SimpleButton(this);
  applyButton = new SimpleButton(this);
  for (SimpleButton* button : {GraphButton, applyButton}) {
    button->setBold(false);
    button->setFontSize(0);
    button->setFocusPolicy(Qt::NoFocus);
  }
  GraphButton->setCaption(Translations::kCancel());
  place(GraphButton, {20, 604, 180, 60}, L::LockLeft | L::LockBottom);
  connect(GraphButton, &SimpleButton::Pressed, this, [this] {
    Applied = false;
    reject();
  });
  applyButton->setCaption(Translations::kSave());
  applyButton->setEnabled(false);
  place(applyButton, {650, 604, 180, 60}, L::LockRight | L::LockBottom);
  connect(applyButton, &SimpleButton::Pressed, this, [this] {
    Applied = true;
    accept();
  });
  const auto label = [&](const QString& text, const QFont& font, QRect geometry, L::Locks locks) {
    auto* control = new ThemeLabel(this, text, font, Qt::AlignLeft | Qt::AlignVCenter);
    control->setTextColor(T7NGUI::SmartBlack());
    place(control, geometry, locks);
    return control;
  };
  LabelSampleToSample = label(Translations::kSampletosampleDeltaE(), bold, {20, 269, 811, 22},
                              L::LockLeft | L::LockTop | L::LockRight);
  averagedLabValue = label({}, bold, {19, 210, 492, 51}, L::LockLeft | L::LockTop);
  averagedLabValue->setWordWrap(true);
  CHGraphMulti1 = new CHGraphMulti(this);
  CHGraphMulti1->SetIsSmall = [] { return true; };
  place(CHGraphMulti1, {20, 20, 180, 180}, L::LockLeft | L::LockTop);
  LStarGraphMulti1 = new LStarGraphMulti(this);
  place(LStarGraphMulti1, {202, 20, 121, 180}, L::LockLeft | L::LockTop);
  AverageWidget1 = new AverageWidget(this);
  place(AverageWidget1, {335, 20, 178, 178}, L::LockLeft | L::LockTop);
  SampleCount = label({}, plain, {525, 67, 305, 20}, L::LockLeft | L::LockTop);
  AverageDeltaE = label({}, plain, {526, 99, 305, 20}, L::LockLeft | L::LockTop);
  HighestDeltaE = label({}, plain, {526, 131, 305, 20}, L::LockLeft | L::LockTop);
  // Why the readings cannot be averaged, in the room beside the averaged value.
  averagingError = label({}, plain, {526, 163, 305, 40}, L::LockLeft | L::LockTop);
  averagingError->setTextColor(T7NGUI::ColorFail());
  averagingError->setWordWrap(true);
}

std::shared_ptr<cmSpectral> AveragingWindow::ApplyAveragedMeasurement(
    const std::shared_ptr<ColorBarPatchDefinition>& patch) {
  if (!patch) return nullptr;
  averaged = nullptr;
  AveragingWindow window(patch);
  Applied = false;
  ModalQuestions::Question question;
  question.kind = QStringLiteral("AveragingWindow");
  question.title = window.windowTitle();
  question.showModal = [&window] {
    window.exec();
    return QVariant(Applied);
  };
  const std::shared_ptr<cmSpectral> result = ModalQuestions::ask(question).toBool() ? averaged : nullptr;
  averaged = nullptr;
  return result;
}

bool AveragingWindow::takeReading(const cmSpectralSet& set) {
  const auto tolerance = Std ? Std->getTolerances() : nullptr;
  if (!tolerance) return true;
  const auto spectrum = set.getSpectralValueFor(T7NCM::MeasurementModeToString(tolerance->defaultMCondition));
  if (!spectrum) return true;  // not measured under the patch's condition: dropped for everyone
  samples << spectrum;
  updateAverages();
  return false;  // the listeners after the window, its own measure button among them, see it too
}

void AveragingWindow::removeSelectedReadings() {
  for (qsizetype i = samples.size() - 1; i >= 0; --i) {
    if (!data->selectionModel()->isRowSelected(int(i), {})) continue;
    data->removeRow(int(i));
    samples.removeAt(i);
  }
  updateAverages();
}

void AveragingWindow::updateAverages() {
  averagingError->setText({});
  try {
    showAverages();
  } catch (const std::exception& failure) {
    averaged = nullptr;
    applyButton->setEnabled(false);
    averagedLabValue->setText(Translations::kAverageDeltaE() + ": err");
    averagingError->setText(QString::fromUtf8(failure.what()));
  }
}

void AveragingWindow::showAverages() {
  const auto tolerance = Std ? Std->getTolerances() : nullptr;
  if (!tolerance) throw std::runtime_error("The patch has no tolerance set.");
  frameReadingList(samples.size());
  averaged = nullptr;
  const ReadingAverages averages = ReadingAverages::of(samples, *tolerance);
  averaged = averages.mean;
  listReadings(averages);
  showSummaries(averages);
  const QList<std::shared_ptr<ColorBarPatchDefinition>> patches = graphPatches();
  CHGraphMulti1->setPatch(patches);
  LStarGraphMulti1->setup(patches);
  AverageWidget1->setValues(averages.labs,
                            averages.meanLab ? averages.meanLab : std::make_shared<CMLab>(100, 0, 0, "D50", "2"));
  applyButton->setEnabled(averaged != nullptr);
  if (!averages.mismatch.isEmpty()) throw std::runtime_error(averages.mismatch.toStdString());
}

void AveragingWindow::frameReadingList(qsizetype count) {
  data->clearSelection();
  data->setRowCount(0);
  data->rowLabs.clear();
  data->setColumnCount(int(count + 1));
  data->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Sample")));
  data->setColumnWidth(0, 200);
  for (int column = 1; column <= count; ++column) {
    data->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::number(column)));
    data->setColumnWidth(column, 100);
  }
}

void AveragingWindow::listReadings(const ReadingAverages& averages) {
  for (int k = 0; k < averages.labs.size(); ++k) {
    const std::shared_ptr<CMLab>& lab = averages.labs[k];
    data->insertRow(k);
    data->rowLabs << lab;
    QTableWidgetItem* name = cell(QString::number(k + 1) + ": " + lab->toRoundedString(2, ", "));
    const QColor swatch = T7NCM::ScreenSimulation(lab);
    name->setBackground(swatch);
    name->setForeground(TextContrast::onPatch(swatch));
    data->setItem(k, 0, name);
    for (int j = 0; j < averages.differences[k].size(); ++j) {
      QTableWidgetItem* number = cell(ResultNumbers::formatInvariant(averages.differences[k][j], 100, kTwoDecimals));
      number->setData(CellRoles::Alignment, int(CellAlignment::Decimal));
      number->setData(CellRoles::Offset, -40);
      data->setItem(k, j + 1, number);
    }
  }
}

void AveragingWindow::showSummaries(const ReadingAverages& averages) {
  const QString labLabel = Translations::kAveragedLABValue() + ": ";
  if (averages.meanLab) {
    QStringList coordinates;
    for (double value : averages.meanLab->GetCoordinates())
      coordinates << ResultNumbers::formatInvariant(value, 100, kTwoDecimals);
    averagedLabValue->setText(labLabel + coordinates.join(", "));
  } else {
    averagedLabValue->setText(labLabel + ResultNumbers::kNotAvailable);
  }

  const qsizetype n = averages.labs.size();
  const QString notAvailable = ": " + ResultNumbers::kNotAvailable;
  SampleCount->setText(Translations::kSampleCount() + ": " + ResultNumbers::formatInvariant(double(n), 1, "###,##0"));
  if (!averages.averageDifference) {
    // One reading has nothing to differ from; the blank without colon is how the text reads.
    AverageDeltaE->setText(Translations::kAverageDeltaE() + (n == 1 ? " N/A" : notAvailable));
    HighestDeltaE->setText(Translations::kHeighestDeltaE() + notAvailable);
  } else {
    AverageDeltaE->setText(Translations::kAverageDeltaE() + ": " +
                           ResultNumbers::format(*averages.averageDifference, 100, kTwoDecimals));
    HighestDeltaE->setText(Translations::kHeighestDeltaE() + ": " +
                           ResultNumbers::format(*averages.highestDifference, 100, kTwoDecimals));
  }
}

// The patch itself, then one patch per reading measured against the patch's reference.
QList<std::shared_ptr<ColorBarPatchDefinition>> AveragingWindow::graphPatches() const {
  QList<std::shared_ptr<ColorBarPatchDefinition>> patches{Std};
  const std::shared_ptr<CMColor> reference =
      Std->ReferenceValue() ? std::shared_ptr<CMColor>(Std->ReferenceValue()) : Std->ReferenceLab();
  for (const std::shared_ptr<cmSpectral>& reading : samples) {
    if (auto patch = ColorBarPatchDefinition::CreateGenericReference(reference, 100.0)) {
      patch->setSampleValue(reading);
      patches << patch;
    }
  }
  return patches;
}

void AveragingWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  MeasurementButton1->ping();
  GA4::ScreenChanged(QStringLiteral("measurement average"), QStringLiteral("AveragingWindow"), this, {});
}

void AveragingWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  runHandler("AveragingWindow background",
             [&] { painter.fillRect(rect(), T7NGUI::themeColor(T7NGUI::SmartWhite())); });
}

// Return saves the mean as Save does, while there is one; Escape leaves as Cancel does.
void AveragingWindow::keyPressEvent(QKeyEvent* event) {
  if (isConfirmationKey(event)) {
    applyButton->Press();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void AveragingWindow::done(int result) {
  Notifier1.Deregister();
  QDialog::done(result);
}
