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
  Folders::setResourcesFolder({});
  EXPECT_TRUE(QDir(Folders::resources()).exists());
}
