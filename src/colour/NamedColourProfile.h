#pragma once

#include <QList>
#include <QString>
#include <lcms2.h>

// The colours of an ICC named-colour profile (class "nmcl"), read as Little CMS reads them.
namespace T7NCM {

struct NamedColourEntry {
  QString name;  // the root name, as Latin-1
  double L = 0;
  double a = 0;
  double b = 0;
};

// The entries of the profile's named-colour tag in profile order, their PCS words as CIELAB under
// D50; none for a profile without that tag or one whose tag claims more entries than it holds.
QList<NamedColourEntry> namedColourEntries(cmsHPROFILE profile);

}  // namespace T7NCM
