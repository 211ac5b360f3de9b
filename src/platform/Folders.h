#pragma once

#include <QString>

// Every special folder the program uses. With an override root (the environment variable
// ORVEL_HOME unless blank, or setOverrideRoot in tests) every user folder lives under that place:
// <root>/Preferences, <root>/ApplicationData, <root>/Caches, <root>/Desktop, <root>/Documents.
// Folders are returned as absolute paths; they are not created here.
namespace Folders {

QString preferences();      // where the preferences file lives
QString applicationData();  // the user's application-data folder (the program adds its own child)
QString caches();
QString desktop();
QString documents();

// Resources shipped with the program: "resources" beside the executable when installed,
// otherwise the source tree's resources folder. setResourcesFolder overrides it (tests).
QString resources();
void setResourcesFolder(const QString& folder);

// An empty root goes back to the platform's standard locations (or ORVEL_HOME when set).
void setOverrideRoot(const QString& root);
QString overrideRoot();

}  // namespace Folders
