#include "visualiser/Visualizer3D.h"

#include <QPainter>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "colour/T7NGUI.h"
#include "colour/cmSpectral.h"

namespace {

// The depth axis (b*) recedes up and to the right at this slope, shortened by this factor, as in
// a cabinet drawing: enough to read the three axes without a perspective.
constexpr double kDepthCos = 0.7071;
constexpr double kDepthShortening = 0.5;
constexpr double kAxisReach = 128;  // a* and b* run from -128 to 128, L* from 0 to 100
constexpr double kLightnessStretch = 2.2;  // L* spans about as much height as a* width
constexpr double kPointRadius = 5;

std::shared_ptr<CMLab> labOf(const std::shared_ptr<CMColor>& colour) {
  if (auto lab = std::dynamic_pointer_cast<CMLab>(colour); lab && lab->ChannelCount() == 3) return lab;
  if (auto spectral = std::dynamic_pointer_cast<cmSpectral>(colour)) {
    try {
      return spectral->ToLab();
    } catch (const std::exception&) {
      return nullptr;  // a spectrum without reflectances, or under an unknown illuminant
    }
  }
  return nullptr;
}

}  // namespace

Visualizer3D::Visualizer3D(const QList<std::shared_ptr<CMColor>>& colours, const QString& title, bool,
                           QWidget* parent)
    : QWidget(parent, Qt::Window) {
  T7NGUI::ensureColorsLoaded();
  setWindowTitle(title);
  setAttribute(Qt::WA_DeleteOnClose);
  resize(640, 640);
  for (const auto& colour : colours) {
    const auto lab = colour ? labOf(colour) : nullptr;
    if (!lab || !std::isfinite(lab->L()) || !std::isfinite(lab->a()) || !std::isfinite(lab->b())) continue;
    mPoints.append(lab);
    mColours.append(T7NCM::ScreenSimulation(lab));
  }
}

QPointF Visualizer3D::project(double L, double a, double b) const {
  // The whole a*, b* square and the L* range fit the smaller side with a margin.
  const double scale = std::min(width(), height()) / (2 * kAxisReach * (1 + kDepthShortening * kDepthCos) + 40);
  const QPointF origin(width() / 2.0, height() * 0.8);
  const double depth = b * kDepthShortening * kDepthCos;
  return origin + QPointF((a + depth) * scale, -(L * kLightnessStretch + depth) * scale);
}

void Visualizer3D::drawAxes(QPainter& painter) const {
  painter.setPen(QPen(T7NGUI::themeColor(T7NGUI::smartGray()), 1));
  painter.drawLine(project(50, -kAxisReach, 0), project(50, kAxisReach, 0));
  painter.drawLine(project(50, 0, -kAxisReach), project(50, 0, kAxisReach));
  painter.drawLine(project(0, 0, 0), project(100, 0, 0));
}

void Visualizer3D::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), T7NGUI::themeColor(T7NGUI::BackgroundColor()));
  drawAxes(painter);
  painter.setPen(QPen(T7NGUI::themeColor(T7NGUI::BorderColor()), 1));
  for (qsizetype i = 0; i < mPoints.size(); ++i) {
    const auto& lab = *mPoints[i];
    painter.setBrush(mColours[i]);
    painter.drawEllipse(project(lab.L(), lab.a(), lab.b()), kPointRadius, kPointRadius);
  }
}
