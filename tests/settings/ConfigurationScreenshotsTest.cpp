#include "settings/ConfigurationFixture.h"
#include "support/ScreenshotsFixture.h"

namespace {

using ConfigurationScreenshots = ScreenshotsOf<ConfigurationTest>;

// The settings page and the lock page on the theme's background, as the main window shows them.
TEST_P(ConfigurationScreenshots, SettingsAndLockPages) {
  tolerances()->CMYKProfileName = "CGATS21_CRPC6.icc";
  T7NGUI::ensureColorsLoaded();
  const auto page = host(1326, 794);
  auto* settings = new CountingConfiguration(*portalClient);
  settings->setParent(page.get());
  save(*page, "settings-page");
  settings->AdninLockedStatusChanged(true);
  save(*page, "settings-lock-page");
}

INSTANTIATE_TEST_SUITE_P(Appearances, ConfigurationScreenshots, ::testing::Bool(), appearanceName);

}  // namespace
