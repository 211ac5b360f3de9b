#pragma once

#include <QString>

// Removes a folder with everything in it, for tests, benches and fuzz programs. Only a folder
// inside the run's temporary root (`Folders::overrideRoot()`, under which every special folder of
// the program lives) is removed: a store that was reset answers an empty folder, and QDir("") is
// the working folder. An empty or relative path, one outside the root or the root itself is
// refused with a warning and left alone. Returns whether the folder is gone.
bool removeTestFolder(const QString& folder);
