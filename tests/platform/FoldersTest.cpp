/*
 * Checks that user folders follow an override root, that the resources folder can be redirected
 * and reset, and that a blank ORVEL_HOME counts as no override.
 */
#include <QDir>

#include "platform/Folders.h"
#include "support/TempFolder.h"

using FoldersTest = TempFolderTest;

TEST_F(FoldersTest, EveryUserFolderLivesUnderTheOverrideRoot) {
  for (const QString& folder : {Folders::preferences(), Folders::applicationData(), Folders::caches(),
                                Folders::desktop(), Folders::documents()}) {
    EXPECT_TRUE(folder.startsWith(QDir(root()).absolutePath())) << folder.toStdString();
  }
  EXPECT_NE(Folders::preferences(), Folders::applicationData());
}

TEST_F(FoldersTest, ResourcesCanBeRedirected) {
  Folders::setResourcesFolder(path("res"));
  EXPECT_EQ(Folders::resources(), path("res"));
  // An empty path drops the redirection, and the default folder must exist on disk.
  Folders::setResourcesFolder({});
  EXPECT_TRUE(QDir(Folders::resources()).exists());
}

TEST_F(FoldersTest, ABlankHomeLeavesTheStandardFolders) {
  // Kept as an optional because qgetenv returns an empty array both for an unset variable and for
  // an empty one, and the two are restored differently.
  const std::optional<QByteArray> home =
      qEnvironmentVariableIsSet("ORVEL_HOME") ? std::optional(qgetenv("ORVEL_HOME")) : std::nullopt;
  qputenv("ORVEL_HOME", "  ");
  Folders::setOverrideRoot({});
  EXPECT_TRUE(Folders::overrideRoot().isEmpty());
  EXPECT_TRUE(QDir::isAbsolutePath(Folders::preferences())) << Folders::preferences().toStdString();
  if (home) qputenv("ORVEL_HOME", *home);
  else qunsetenv("ORVEL_HOME");
}
