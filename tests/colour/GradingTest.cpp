/*
 * Checks how a value and its tolerance become a grade, and how grades become codes, words, theme
 * colours and icons. Theme colours and icon lists are shared by the whole process and have to be
 * loaded first; two tests expect an exception before loading, so they fail if anything in the same
 * process has loaded them earlier. The dark mode override is shared as well and stays set when a
 * test ends, so tests that depend on the appearance set it themselves.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "colour/ResultPictures.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NGUI.h"
#include "platform/Appearance.h"
#include "platform/Errors.h"
#include "platform/Folders.h"

using namespace T7NCM;

TEST(Grading, ValuesAgainstTheirTolerance) {
  // Caution covers values less than 0.15 from the tolerance on either side: against 3.0, 2.9 and
  // 3.1 are Caution, 2.8 passes and 3.2 fails. The band has a fixed width, so 0.1 against 0.1 is
  // Caution too. A zero or negative tolerance means that nothing is graded.
  const struct {
    double value, tolerance;
    DEResults expected;
  } cases[] = {
      {2.8, 3.0, DEResults::Pass},     {2.9, 3.0, DEResults::Caution}, {3.0, 3.0, DEResults::Caution},
      {3.1, 3.0, DEResults::Caution},  {3.2, 3.0, DEResults::Fail},    {0.1, 0.1, DEResults::Caution},
      {1.7e308, 3.0, DEResults::Fail}, {1.0, 0.0, DEResults::None},    {1.0, -255.0, DEResults::None},
      {0.0, 3.0, DEResults::Pass},
      // Exactly 0.15 away is outside the caution band, whichever way binary rounding falls.
      {3.65, 3.5, DEResults::Fail},    {3.35, 3.5, DEResults::Pass},   {2.85, 3.0, DEResults::Pass},
      {3.15, 3.0, DEResults::Fail},    {3.64, 3.5, DEResults::Caution},
  };
  for (const auto& c : cases) EXPECT_EQ(calculatePassFail(c.value, c.tolerance), c.expected) << c.value << " / " << c.tolerance;
}

TEST(Grading, WorstResultRanksFailCautionPassNone) {
  using R = DEResults;
  EXPECT_EQ(worstCaseResult({}), R::None);
  EXPECT_EQ(worstCaseResult({R::Pass, R::Caution, R::Pass}), R::Caution);
  EXPECT_EQ(worstCaseResult({R::Caution, R::Fail, R::Pass}), R::Fail);
  // An ungraded value does not pull down a graded one, and the unknown code 8 is passed over in
  // the same way.
  EXPECT_EQ(worstCaseResult({R::None, R::Pass}), R::Pass);
  EXPECT_EQ(worstCaseResult({R::None, R(8)}), R::None);
}

TEST(Grading, CodesAndWords) {
  EXPECT_EQ(integerToDeResults(7), DEResults::None);
  EXPECT_EQ(integerToDeResults(2), DEResults::Fail);
  // Caution is 3 and Fail is 2, so the codes do not follow severity and the worst grade cannot be
  // found by taking the highest number. Unknown codes become None, 0 or an empty word instead of
  // an error.
  EXPECT_EQ(DEResultToInteger(DEResults::Caution), 3);
  EXPECT_EQ(DEResultToInteger(DEResults(-4)), 0);
  EXPECT_EQ(DEResultToString(DEResults::None), "");
  EXPECT_EQ(DEResultToString(DEResults::Caution), "Caution");
  EXPECT_EQ(DEResultToString(DEResults::Pass), "Pass");
  EXPECT_EQ(DEResultToString(DEResults::Fail), "Fail");
  EXPECT_EQ(DEResultToString(DEResults(5)), "");
}

TEST(GradingTheme, ResultColoursComeFromTheThemeOnceLoaded) {
  // This has to run before loadColors below, as the exception occurs only while the theme is not
  // loaded. None has a fixed colour and works without it.
  EXPECT_THROW(DEResultToColor(DEResults::Pass, false), NilObjectException);
  EXPECT_EQ(DEResultToColor(DEResults::None, false), QColor(254, 254, 254));  // not a theme colour

  T7NGUI::loadColors();
  const struct {
    DEResults result;
    // With contrast set, the answer is near white for Pass and Fail and near black for Caution and
    // None. An unknown grade is black either way.
    bool contrast;
    QColor expected;
  } cases[] = {
      {DEResults::Pass, false, QColor(20, 142, 2)},      {DEResults::Fail, false, QColor(206, 0, 0)},
      {DEResults::Caution, false, QColor(217, 142, 0)},  {DEResults::Pass, true, QColor(254, 254, 254)},
      {DEResults::Fail, true, QColor(254, 254, 254)},    {DEResults::Caution, true, QColor(1, 1, 1)},
      {DEResults::None, false, QColor(254, 254, 254)},   {DEResults::None, true, QColor(1, 1, 1)},
      {DEResults(9), false, QColor(0, 0, 0)},            {DEResults(9), true, QColor(0, 0, 0)},
  };
  // The same table is used for both appearances: result colours must not change with dark mode.
  for (bool dark : {false, true}) {
    Appearance::setDarkModeOverride(dark);
    for (const auto& c : cases)
      EXPECT_EQ(DEResultToColor(c.result, c.contrast), c.expected) << int(c.result) << c.contrast << dark;
  }
}

TEST(GradingTheme, ColourGroupsFollowTheAppearance) {
  // One constant group answers differently after each override, so the choice is made when color()
  // is called and not at construction.
  const T7NGUI::ColorGroup group(QColor(10, 20, 30), QColor(200, 210, 220));
  Appearance::setDarkModeOverride(false);
  EXPECT_EQ(group.color(), QColor(10, 20, 30));
  Appearance::setDarkModeOverride(true);
  EXPECT_EQ(group.color(), QColor(200, 210, 220));
}

TEST(GradingTheme, CorrectionIconsFromTheListsOfTheAppearance) {
  // The lists are still empty here, so the lookup throws. Once they are built, an unsupported
  // direction or grade gives a null icon instead, as the last checks show.
  EXPECT_THROW(getCorrectionIcon(1, DEResults::Pass), OutOfBoundsException);

  buildResultPictureLists();
  for (const QList<QIcon>* list : {&NoChangeLight(), &NoChangeDark(), &UpArrowsLight(), &UpArrowsDark(),
                                   &DownArrowsLight(), &DownArrowsDark()}) {
    ASSERT_EQ(list->size(), 3);
    for (const QIcon& icon : *list) EXPECT_FALSE(icon.isNull());
  }

  Appearance::setDarkModeOverride(true);
  // QIcon has no equality operator, but copies of an icon share their cache key, so equal keys
  // mean the same picture. The first argument is the direction: 1 for up, -1 for down, 0 for none.
  EXPECT_EQ(getCorrectionIcon(1, DEResults::Pass).cacheKey(), colorbargreenarrowx1().cacheKey());
  EXPECT_EQ(getCorrectionIcon(0, DEResults::Caution).cacheKey(), colorbarambernodirectiondx1().cacheKey());
  EXPECT_EQ(getCorrectionIcon(1, DEResults::Fail).cacheKey(), colorbarredXx1().cacheKey());
  Appearance::setDarkModeOverride(false);
  EXPECT_EQ(getCorrectionIcon(-1, DEResults::Fail).cacheKey(), colorbarredXldown1x().cacheKey());
  EXPECT_EQ(getCorrectionIcon(-1, DEResults::Caution).cacheKey(), colorbaramberarrowdownlx1().cacheKey());
  EXPECT_EQ(getCorrectionIcon(0, DEResults::Pass).cacheKey(), colorbargreenpasslx1().cacheKey());

  EXPECT_TRUE(getCorrectionIcon(2, DEResults::Pass).isNull());
  EXPECT_TRUE(getCorrectionIcon(1, DEResults::None).isNull());
  EXPECT_TRUE(getCorrectionIcon(1, DEResults(6)).isNull());
}

// The pictures are our own drawings: a badge in the result colour. Its centre-left area shows the
// fill colour of the result; the higher renditions are real files, not the small one scaled up.
TEST(ResultPictures, DrawnInTheResultColourAtEveryScale) {
  const struct {
    // The function is stored instead of its icon, so that it can be called again later to see
    // whether the icon was kept.
    QIcon (*picture)();
    const char* file;
    QColor fill;
  } pictures[] = {
      {colorbargreenpasslx1, "colorbargreenpasslx1", QColor(20, 142, 2)},
      {colorbarambernodirectiondx1, "colorbarambernodirectiondx1", QColor(217, 142, 0)},
      {colorbarredXx1, "colorbarredXx1", QColor(206, 0, 0)},
      {colorbaramberarrowdownlx1, "colorbaramberarrowdownlx1", QColor(217, 142, 0)},
  };
  const QDir resources(Folders::resources());
  for (const auto& p : pictures) {
    const QIcon icon = p.picture();
    for (int scale : {1, 2, 3}) {
      // Scale 1 has no suffix, scale 2 gives "@2x" and scale 3 "@3x", the naming Qt uses for high
      // resolution files.
      const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
      const QImage file(resources.filePath(QLatin1String(p.file) + suffix + QStringLiteral(".png")));
      ASSERT_FALSE(file.isNull()) << p.file << scale;
      // Both images are brought to one format before comparing, since QImage equality also depends
      // on the format.
      constexpr auto premultiplied = QImage::Format_ARGB32_Premultiplied;
      // The size is in logical pixels, so scale 3 asks for 96 by 96 real ones. An enlarged small
      // picture would differ from the file.
      const QImage drawn = icon.pixmap(QSize(32, 32), scale).toImage().convertToFormat(premultiplied);
      EXPECT_EQ(drawn, file.convertToFormat(premultiplied)) << p.file << scale;
      // The sample point moves with the size of the file: (4, 16) in a 32 pixel picture, (12, 48)
      // in one of 96.
      EXPECT_EQ(file.pixelColor(file.width() / 8, file.height() / 2), p.fill) << p.file << scale;
    }
    EXPECT_EQ(p.picture().cacheKey(), icon.cacheKey()) << "kept after the first load";
  }
  // This picture has no double-size file and must still load, so the larger renditions are
  // optional.
  EXPECT_FALSE(QFileInfo::exists(resources.filePath(QStringLiteral("colorbargreenpassx1@2x.png"))));
  EXPECT_FALSE(colorbargreenpassx1().isNull());
}
