#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class CMColor;

// A colour library: named spot colours, Lab or spectral values, in the order they were loaded.
class SpotColorLibrary {
public:
  // Whether `colour` may join the library: its name, trimmed and lower-cased, is not empty and
  // differs from the name of every colour already in it, compared the same way. Changes nothing.
  bool CanAddSpot(const std::shared_ptr<const CMColor>& colour) const;

  QList<std::shared_ptr<CMColor>> Colors;

  // Start-up of the library store: makes the user's "Libraries" folder in the application data
  // folder when it is missing and registers the ".vexo" files in it; with `includeShipped` also
  // those of "color_libraries" in the resources folder. The folder takes its name from the
  // program, not from `applicationTitle`. Every error is caught: a folder that cannot be made
  // ends the start-up of the store early.
  static void Init(const QString& applicationTitle, bool includeShipped);
  // The library files registered, in the order found.
  static QStringList& RegisteredLibraryFiles();
  // The user's library folder; empty before the application data folder is set.
  static QString UserLibraryFolder();
};
