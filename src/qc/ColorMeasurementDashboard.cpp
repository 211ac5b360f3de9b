/*
 * Draws the tolerance warning of the dashboard and turns a click on it into an offer to update.
 * updateToleranceWarning() compares the bar's set with the default one and shows or hides the mark
 * and the text together. The text's mouse events come through eventFilter(), which remembers a
 * press and opens the dialogue on the release. The dialogue holds this panel as its parentControl,
 * and fireUpdateTolerances() passes the request on to the owner as a signal.
 */
#include "qc/ColorMeasurementDashboard.h"

#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "controls/Graphics.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

namespace {

// A filled caution triangle with an exclamation mark.
class CautionMark : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    const auto caution = T7NGUI::ColorCaution();
    if (!caution) return;  // no theme loaded: nothing to draw in
    QPainter painter(this);
    Graphics g(painter);
    // All sizes follow the widget. At 30 by 26 the corners are (15, 1), (29, 25) and (1, 25), and
    // the mark is set at size 15.6 with y = 22.
    const double w = width(), h = height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(caution->color());
    painter.drawPolygon(QPolygonF({QPointF(w / 2, 1), QPointF(w - 1, h - 1), QPointF(1, h - 1)}));
    g.setColor(T7NGUI::ColorCautionContrast());
    g.setFont(Fonts::font(QStringLiteral("Arial Bold"), h * 0.6));
    g.drawText(QStringLiteral("!"), w / 2 - g.metrics().horizontalAdvance(QStringLiteral("!")) / 2, h - 4);
  }
};

}  // namespace

ColorMeasurementDashboard::ColorMeasurementDashboard(QWidget* parent) : QWidget(parent) {
  T7NGUI::ensureColorsLoaded();
  ToleranceCaution = new CautionMark(this);
  ToleranceCaution->setGeometry(20, 20, 30, 26);
  tolWarningText = new QLabel(Translations::kTolerancesDontMatch(), this);
  // Plain text keeps a translation holding < or & from being read as markup.
  tolWarningText->setTextFormat(Qt::PlainText);
  tolWarningText->setFont(Fonts::font(QStringLiteral("Arial"), 12));
  tolWarningText->setGeometry(58, 20, 320, 26);
  tolWarningText->setCursor(Qt::PointingHandCursor);
  tolWarningText->installEventFilter(this);
  // Hidden explicitly, since child widgets otherwise appear with their parent; both wait for
  // updateToleranceWarning().
  ToleranceCaution->hide();
  tolWarningText->hide();
}

void ColorMeasurementDashboard::updateToleranceWarning(
    const std::shared_ptr<const T7NCM::ToleranceSet>& colorBarTolerances) {
  const std::shared_ptr<const T7NCM::ToleranceSet> settings = T7NCM::defaultTolerance();
  // With either set missing there is nothing to compare, so the warning goes away.
  const bool differs = colorBarTolerances && settings && !colorBarTolerances->isSame(settings);
  ToleranceCaution->setVisible(differs);
  tolWarningText->setVisible(differs);
}

void ColorMeasurementDashboard::doPopToleranceChanger() {
  // getCanUpdate is tested before it is called, because calling an empty std::function throws.
  if (BlockEdit || !getCanUpdate || !getCanUpdate()) return;
  auto* dialogue = new ToleranceUpdateDialogue(this);
  dialogue->parentControl = this;
  dialogue->showAbove(ToleranceCaution);
}

void ColorMeasurementDashboard::fireUpdateTolerances() { emit UpdateToleranceRequested(); }

// A press is taken only while the warning shows; the release that follows opens the popover.
bool ColorMeasurementDashboard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != tolWarningText) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    mWarningPressed = tolWarningText->isVisible();
    return mWarningPressed;
  }
  if (event->type() == QEvent::MouseButtonRelease && mWarningPressed) {
    // Cleared before the popover opens, so a failure there leaves no press pending.
    mWarningPressed = false;
    // Qt does not support exceptions leaving an event handler, so the failure ends in the log and
    // the release still counts as handled.
    try {
      doPopToleranceChanger();
    } catch (const RuntimeException& error) {
      qWarning().noquote() << "The tolerance update could not be offered:" << error.message();
    }
    return true;
  }
  return false;
}
