// The workspace's colour bars end to end in the real main window against the stand-in portal: a
// bar another user adds on the portal appears in the QC panel's list of colour bars after a
// sync, beside the user's own; pictures of that list, light and dark.
#include <QListWidget>
#include <QTest>

#include "MainGUIFixture.h"
#include "PortalMainGUIFixture.h"
#include "colour/CMLab.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "portal/QVDPortalColorBars.h"
#include "portal/QVDPortalSync.h"
#include "colour_bar_builder/ColorBarBuilder.h"
#include "qc/ColorTool.h"
#include "support/ScreenshotsFixture.h"

namespace {

class ColorBarSyncRoadTest : public WithStandInPortal<MainGUITest> {
protected:
  void SetUp() override {
    WithStandInPortal::SetUp();
    signIn();
    if (HasFatalFailure()) return;
    colleague = portal->store().addAccount("colleague@orvel.test", "colleague-pass");
    auto own = barOf("Own press bar", 3);
    own->ID = "local-own";
    shell.colorBars.colorBars.append(own);
    shell.colorBars.local.append({own, T7NApp::ActiveColorBarOwner(portalState)});  // saved here
    make();
    qc = static_cast<ColorTool*>(window->tools[Shell::MainGUI::QCPage]);
    builder = qc->ColorBarBuilder1();
    ASSERT_TRUE(idle());
  }
  void TearDown() override {
    EXPECT_TRUE(idle());
    WithStandInPortal::TearDown();
  }

  bool idle() {
    return QTest::qWaitFor([this] { return !QVDPortal::GeneralWorker(portalClient()) && !QVDPortal::BackgroundRefreshPending(portalClient()); },
                           30000);
  }

  static std::shared_ptr<PatchSet> barOf(const QString& name, int patches) {
    auto bar = std::make_shared<PatchSet>();
    for (int i = 0; i < patches; ++i) {
      auto lab = std::make_shared<CMLab>(70 - 5 * i, 20 + 4 * i, 40 - 6 * i, QStringLiteral("D50"), QStringLiteral("2"));
      lab->name = QStringLiteral("%1 %2").arg(name).arg(i + 1);
      bar->addPatch(ColorBarPatchDefinition::CreateGenericReference(lab, 100), false);
    }
    bar->Name = name;
    return bar;
  }

  // A colour bar a colleague made in the workspace from the portal's web pages.
  void addPortalBar(const QString& name, int patches) {
    QString message;
    const auto definition = QVDPortal::PortalColorBarDefinition(barOf(name, patches).get(), message);
    ASSERT_TRUE(definition) << message.toStdString();
    portal->store().addColorBar(
        demo.workspaceID,
        {{"display_name", name}, {"source_app", "web"}, {"source_id", name}, {"definition", *definition}}, colleague);
  }

  // Opens the builder on its page of saved colour bars, as the user does.
  void openSavedBars() {
    QTest::mouseClick(qc->addToColorBarButton(), Qt::LeftButton);
    QListWidget* types = builder->AdditionType();
    QListWidgetItem* row = types->item(int(ColorBarBuilder::kColorBarRow));
    types->scrollToItem(row);
    QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(row).center());
  }

  QStringList listedBars() const {
    QStringList names;
    for (int row = 0; row < builder->colorBarList()->count(); ++row) names << builder->colorBarList()->item(row)->text();
    return names;
  }

  bool synchronizedWith(const QString& name) {
    QVDPortal::StartContentSync(portalClient());
    return QTest::qWaitFor([&] { return listedBars().contains(name); }, 30000) && idle();
  }

  QString colleague;
  ColorTool* qc = nullptr;
  ColorBarBuilder* builder = nullptr;
};

}  // namespace

TEST_F(ColorBarSyncRoadTest, ABarAddedOnThePortalAppearsInTheQCPanelsBarListAfterASync) {
  openSavedBars();
  ASSERT_TRUE(builder->colorBarList()->isVisible());
  EXPECT_EQ(listedBars(), QStringList{"Own press bar"});

  addPortalBar("Atelier proof strip", 2);
  ASSERT_TRUE(synchronizedWith("Atelier proof strip")) << listedBars().join(", ").toStdString();
  EXPECT_EQ(listedBars(), (QStringList{"Atelier proof strip", "Own press bar"}));
  EXPECT_EQ(portal->store().colorBarOfSource(demo.workspaceID, "desktop", "local-own")->value("display_name").toString(),
            "Own press bar") << "the user's own bar went up";

  // The portal's bar is chosen and shown like any other; a second sync keeps it listed once.
  const int row = int(listedBars().indexOf("Atelier proof strip"));
  builder->colorBarList()->setCurrentRow(row);
  EXPECT_EQ(builder->TheColorBar()->GetPatchSet()->count(), 2);
  QVDPortal::StartContentSync(portalClient());
  ASSERT_TRUE(idle());
  EXPECT_EQ(listedBars(), (QStringList{"Atelier proof strip", "Own press bar"}));
  EXPECT_EQ(builder->TheColorBar()->GetPatchSet()->count(), 2);
}

using ColorBarSyncScreenshots = ScreenshotsOf<ColorBarSyncRoadTest>;

TEST_P(ColorBarSyncScreenshots, TheQCPanelsBarListWithPortalBars) {
  addPortalBar("Atelier proof strip", 2);
  addPortalBar("Web G7 targets", 4);
  openSavedBars();
  ASSERT_TRUE(synchronizedWith("Web G7 targets")) << listedBars().join(", ").toStdString();
  builder->colorBarList()->setCurrentRow(int(listedBars().indexOf("Web G7 targets")));
  // The builder whole: the offscreen screen is smaller than the main window, which it would crop.
  save(*builder, "qc-colour-bars-with-portal-bars");
}

INSTANTIATE_TEST_SUITE_P(Appearances, ColorBarSyncScreenshots, ::testing::Bool(), appearanceName);
