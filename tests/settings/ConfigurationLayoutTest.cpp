/*
 * Checks where the settings window puts its controls, how they follow a resize, how Tab travels
 * through them, and which of its two pages shows. The tests open the window through the fixture
 * and compare geometry with literal design coordinates, so a deliberate change of layout has to be
 * repeated here. Page 0 holds the settings and page 1 the lock, and the window changes between
 * them as an observer of AdminLock. Sizes are set by resize() and read back at once, without
 * waiting for events.
 */
#include <QListWidget>

#include "controls/OrvelTextField.h"
#include "controls/PagePanel.h"
#include "controls/ThemeLabel.h"
#include "settings/ConfigurationFixture.h"

namespace {

using Group = Configuration::Group;

TEST_F(ConfigurationTest, BuildsTheLayoutsControlsAtTheirDesignPlaces) {
  Configuration& settings = open();
  // The counts are exact and go by dynamic_cast, so a control of a derived class counts for its
  // base as well. A control added to the window changes a number here.
  EXPECT_EQ(controlsOf<ThemeLabel>(settings).size(), 30);
  EXPECT_EQ(controlsOf<CanvasButton>(settings).size(), 23);
  EXPECT_EQ(controlsOf<SimpleButton>(settings).size(), 8);
  EXPECT_EQ(controlsOf<OrvelTextField>(settings).size(), 1);

  // Found by object name, so renaming a control fails here just as moving it does.
  const struct {
    const char* name;
    QRect where;
  } places[] = {{"Label3", {69, 35, 100, 32}},          {"Label2", {69, 440, 180, 32}},
                {"Label8", {265, 35, 188, 32}},         {"Label33", {265, 443, 180, 32}},
                {"Label1", {461, 35, 174, 32}},         {"Label21", {458, 545, 180, 32}},
                {"TheToleranceSpot", {572, 277, 69, 28}}, {"TheToleranceAverageGray", {574, 620, 69, 28}},
                {"DefaultButton", {461, 668, 179, 40}},  {"Profiles", {657, 222, 318, 552}},
                {"AddProfileButton", {912, 188, 30, 30}}, {"RemoveProfileButton", {945, 188, 30, 30}},
                {"customLogoButtonDark", {657, 115, 319, 40}}, {"Label32", {21, 734, 624, 47}},
                {"ShortCut", {1075, 72, 106, 28}},        {"autoPrintReportButton", {1001, 574, 287, 40}},
                {"Label28", {1001, 711, 286, 20}},        {"CheckForUpdates", {1001, 734, 287, 40}}};
  for (const auto& place : places) {
    auto* control = settings.findChild<QWidget*>(place.name);
    ASSERT_NE(control, nullptr) << place.name;
    EXPECT_EQ(control->geometry(), place.where) << place.name;
  }
  // The members of a group share their left edge and a size of 180 by 40, so only the tops are
  // listed. They are not evenly spaced throughout: Mcondition steps by 44 and then by 36.
  const struct {
    Group group;
    int count, left;
    QList<int> tops;
  } groups[] = {{Group::Illuminant, 9, 69, {68, 108, 148, 188, 228, 268, 308, 348, 388}},
                {Group::Observer, 2, 69, {477, 517}},
                {Group::Mcondition, 3, 265, {68, 112, 148}},
                {Group::DensityStatus, 2, 265, {268, 308}},
                {Group::DotArea, 2, 265, {478, 518}},
                {Group::Difference, 4, 461, {68, 108, 148, 188}}};
  for (const auto& group : groups) {
    ASSERT_EQ(settings.memberCount(group.group), group.count);
    for (int i = 0; i < group.count; ++i)
      EXPECT_EQ(settings.member(group.group, i)->geometry(), QRect(group.left, group.tops[i], 180, 40));
  }
  // Nine members have the indexes 0 to 8; the first index past the end gives null instead of
  // reading beyond the list.
  EXPECT_EQ(settings.Illuminant(9), nullptr);
  // The sign is U+00BA, the ordinal indicator, not the similar degree sign U+00B0; the title has
  // to hold the same character.
  EXPECT_EQ(settings.Observer(1)->getTitle(), QString::fromUtf8("10\u00BA"));
}

TEST_F(ConfigurationTest, TheLockButtonIsCentredAtEverySizeWithTheSentenceAboveIt) {
  Configuration& settings = open();
  EXPECT_EQ(settings.buttonLock->pos(), QPoint(573, 367));
  EXPECT_EQ(settings.adminLockText->pos(), QPoint(327, 315));
  // For a button 180 wide the left edge is (width - 180) / 2, cut towards zero: 1327 gives 573,
  // 1426 gives 623, and 101 gives -39, so a narrow window lets it run off the left side instead of
  // stopping at 0. A height of 100 more moves it down by 50.
  const struct {
    QSize size;
    QPoint button;
  } sizes[] = {{{1327, 794}, {573, 367}}, {{101, 794}, {-39, 367}}, {{1426, 894}, {623, 417}}};
  for (const auto& size : sizes) {
    settings.resize(size.size);  // the settings page shows: the hidden lock page follows too
    EXPECT_EQ(settings.buttonLock->pos(), size.button) << size.size.width();
    // The sentence keeps its distance from the button: 367 - 52 = 315, as in the first check.
    EXPECT_EQ(settings.adminLockText->y(), size.button.y() - 42 - 10);
  }
}

TEST_F(ConfigurationTest, AWiderAndTallerWindowMovesTheRightColumnsAndStretchesTheList) {
  Configuration& settings = open();
  // Reads the geometry at the moment of the call, despite its name; "now" below uses it too. What
  // makes the old values old is the copy taken before the resize.
  const auto before = [&](const char* name) { return settings.findChild<QWidget*>(name)->geometry(); };
  const QStringList names = {"AddProfileButton", "RemoveProfileButton", "Profiles", "Label35", "customLogoButtonLight",
                             "Label7", "ShortCut", "Label10", "Label28", "CheckForUpdates", "Label32", "Illuminant"};
  QHash<QString, QRect> old;
  for (const QString& name : names) old[name] = before(qPrintable(name));
  settings.resize(1426, 894);
  const auto now = [&](const QString& name) { return before(qPrintable(name)); };
  // Three behaviours follow. Controls right of the list move by the added width, the list and what
  // spans its column grow by it, and the columns to the left stay. Controls at the bottom also
  // move down by the added height.
  EXPECT_EQ(now("AddProfileButton"), old["AddProfileButton"].translated(100, 0));
  EXPECT_EQ(now("RemoveProfileButton"), old["RemoveProfileButton"].translated(100, 0));
  EXPECT_EQ(now("Profiles"), old["Profiles"].adjusted(0, 0, 100, 100));
  EXPECT_EQ(now("Label35"), old["Label35"].adjusted(0, 0, 100, 0));
  EXPECT_EQ(now("customLogoButtonLight"), old["customLogoButtonLight"].adjusted(0, 0, 100, 0));
  EXPECT_EQ(now("Label7"), old["Label7"]);
  EXPECT_EQ(now("ShortCut"), old["ShortCut"].translated(100, 0));
  EXPECT_EQ(now("Label10"), old["Label10"].translated(100, 0));
  EXPECT_EQ(now("Label28"), old["Label28"].translated(100, 100));
  EXPECT_EQ(now("CheckForUpdates"), old["CheckForUpdates"].translated(100, 100));
  EXPECT_EQ(now("Label32"), old["Label32"].translated(0, 100));
  EXPECT_EQ(settings.Illuminant(0)->geometry(), QRect(69, 68, 180, 40));
}

TEST_F(ConfigurationTest, TabRunsFromTheKeyToTheListThenTheFieldsFromTheBottomUp) {
  Configuration& settings = open();
  // The walk starts in the text field inside ShortCut, because that inner widget holds the focus
  // and not the control around it.
  const QList<QWidget*> expected = {settings.ShortCut->theText,    settings.Profiles,
                                    settings.TheToleranceAverageGray, settings.TheToleranceMaxGray,
                                    settings.TheToleranceAverageCMYK, settings.TheToleranceMaxCMYK,
                                    settings.theToleranceBlack,      settings.theToleranceRGB,
                                    settings.theToleranceCMY,        settings.TheToleranceSubstrate,
                                    settings.TheToleranceSpot};
  // Focus needs an active window, and activation arrives as an event, hence the wait before the
  // first Tab.
  settings.activateWindow();
  expected.first()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return expected.first()->hasFocus(); }));
  for (int i = 1; i < expected.size(); ++i) {
    // The key goes to whatever has the focus now, so one wrong stop makes the later ones wrong
    // too.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected[i]) << i;
  }
  // Buttons that took the focus would put themselves between the fields in the order above.
  for (CanvasButton* button : settings.findChildren<CanvasButton*>()) EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
}

TEST_F(ConfigurationTest, OpensOnTheLockPageWhileLockedAndFollowsEverySwitch) {
  // Locked before the window exists, so page 1 comes from the state read on opening and not from a
  // notification.
  ASSERT_TRUE(AdminLock::SetAdminPassword(QString(), "Press Room"));
  ASSERT_TRUE(AdminLock::SetLocked(QString(), true));
  Configuration& settings = open();
  EXPECT_EQ(settings.PagePanel1->currentIndex(), 1);
  EXPECT_TRUE(settings.buttonLock->isVisible());

  typedPassword = QString("wrong");
  click(settings.buttonLock);
  EXPECT_EQ(settings.PagePanel1->currentIndex(), 1);
  EXPECT_TRUE(asked.last().endsWith("The password entered is not correct")) << asked.last().toStdString();

  asked.clear();
  // A null answer means the prompt was cancelled, which differs from a wrong password: nothing is
  // said about it.
  typedPassword = QVariant();  // cancelled
  click(settings.buttonLock);
  EXPECT_EQ(asked.size(), 1);  // the prompt, and no message after it

  typedPassword = QString("  PRESS room ");
  click(settings.buttonLock);
  EXPECT_EQ(settings.PagePanel1->currentIndex(), 0);
  EXPECT_FALSE(AdminLock::GetIsLocked());

  // Locked from outside the window: the page can change only because the window is told.
  AdminLock::SetLocked(QString(), true);
  EXPECT_EQ(settings.PagePanel1->currentIndex(), 1);
}

TEST_F(ConfigurationTest, EveryLabelTakesTheThemeTextColourWhenTheWindowOpens) {
  Configuration& settings = open();
  for (ThemeLabel* label : controlsOf<ThemeLabel>(settings))
    EXPECT_EQ(label->textColor(), T7NGUI::SmartBlack()) << label->objectName().toStdString();
}

TEST_F(ConfigurationTest, TheRuleAboveTheListIsDrawnOnlyWithTheSettingsPage) {
  Configuration& settings = open();
  const auto ruleDrawn = [&] {
    // Samples one pixel of the drawn window, at y 220, just above the list, which starts at 222
    // and spans x 657 to 975.
    const QImage picture = settings.grab().toImage();
    return pixelAt(picture, 800, 220) == T7NGUI::themeColor(T7NGUI::SmartBlack());
  };
  EXPECT_TRUE(ruleDrawn());
  // Calls the notification directly, so only the page changes; AdminLock itself stays unlocked.
  settings.AdninLockedStatusChanged(true);
  EXPECT_FALSE(ruleDrawn());
}

}  // namespace
