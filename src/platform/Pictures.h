#pragma once

#include <QIcon>
#include <QString>

// Pictures shipped in the resources folder. A picture is a QIcon because it carries its "@2x"
// and "@3x" renditions beside the plain file.
namespace Pictures {

// "<name>.png" and, with renditions, "<name>@2x.png" and "<name>@3x.png" where they exist.
// Null when the plain file cannot be read.
QIcon fromResources(const QString& name, bool withRenditions);

// The shipped picture of that name, loaded at its first use and kept for the run in the one cache
// of pictures (any thread); while it cannot be read every call tries again.
QIcon kept(const QString& name, bool withRenditions);

}  // namespace Pictures

// Defines the accessor `QIcon name()` of one shipped picture, kept after its first load.
#define ORVEL_KEPT_PICTURE(name, withRenditions) \
  QIcon name() { return Pictures::kept(QStringLiteral(#name), withRenditions); }
