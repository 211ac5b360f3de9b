// Pictures of the Lab result panels and the a*b* graph of one patch in the light and the dark
// appearance, every text checked for contrast; written into the folder named by ORVEL_SCREENSHOTS
// when it is set.
#include "colour/T7NCMToleranceSet.h"
#include "colour_views/ColorContainer.h"
#include "colour_views/ColorContainerGray.h"
#include "graphs/CHGraph.h"
#include "support/GraphsTestSupport.h"
#include "support/ScreenshotsFixture.h"

namespace {

// The graphs' fixture (colour science and model factories) with the screenshot folder's rules.
class LabPanelScreenshotsTest : public ScreenshotsOf<GraphsTest> {
protected:
  // An orange spot measured a little strong, as the dashboard shows it.
  Patch measuredSpot() {
    current()->DeltaEType = T7NCM::DeltaETypes::CIE2000;
    auto patch = ColorBarPatchDefinition::CreateGenericReference(orange(1.0), 100);
    patch->Title = QStringLiteral("Orange");
    patch->setSampleValue(orange(1.15));
    return patch;
  }

};

TEST_P(LabPanelScreenshotsTest, ResultPanels) {
  const auto spot = measuredSpot();
  auto window = host(870, 285);
  int left = 10;
  for (const auto mode : {ColorContainer::Modes::Reference, ColorContainer::Modes::Sample,
                          ColorContainer::Modes::Delta}) {
    auto* panel = new ColorContainer(window.get());
    panel->move(left, 10);
    QObject::connect(panel, &ColorContainer::Opening, panel, [=] { panel->setLabValue(spot, mode); });
    left += 170;
  }
  auto* empty = new ColorContainer(window.get());
  empty->setGeometry(left, 10, 189, 265);
  QObject::connect(empty, &ColorContainer::Opening, empty, [=] { empty->setLabValue(nullptr, ColorContainer::Modes::Delta); });
  left += 199;

  auto* gray = new ColorContainerGray(window.get());
  gray->move(left, 10);
  QObject::connect(gray, &ColorContainerGray::Opening, gray, [=] {
    gray->setLabValue(lab(55, 0.5, -1), lab(56.2, 1.8, -2.4), Results::Caution, 1.32, 1.21);
  });
  save(*window, "lab-result-panels");

  // The report picture of each panel on a white page.
  QImage page(880, 285, QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::white);
  QPainter painter(&page);
  left = 10;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (auto* panel = qobject_cast<ColorContainer*>(child)) painter.drawImage(left, 10, panel->toPicture());
    if (auto* panel = qobject_cast<ColorContainerGray*>(child)) painter.drawImage(left, 10, panel->toPicture());
    left += child->width() + 10;
  }
  painter.end();
  savePicture(page, "lab-result-pictures");
}

TEST_P(LabPanelScreenshotsTest, ABPlaneGraph) {
  auto window = host(740, 270);
  auto inside = spotAt(60, 20, 30, 3);
  measure(inside, lab(61, 21.2, 31.4), Results::Pass);
  auto* normal = new CHGraph(window.get());
  normal->setGeometry(10, 10, 250, 250);
  normal->setPatch(inside);

  auto beyond = spotAt(60, 20, 30, 3);
  measure(beyond, lab(60, 24, 35), Results::Fail);
  auto* small = new CHGraph(window.get());
  small->setGeometry(270, 10, 180, 180);
  small->SetIsSmall = [] { return true; };
  small->setPatch(beyond);

  auto* empty = new CHGraph(window.get());
  empty->setGeometry(460, 10, 270, 180);
  empty->setPatch(nullptr);
  save(*window, "ab-plane-graph");
}

INSTANTIATE_TEST_SUITE_P(Appearances, LabPanelScreenshotsTest, ::testing::Bool(), appearanceName);

}  // namespace
