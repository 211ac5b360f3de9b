#include "model/SpotColorLibrary.h"

#include "colour/CMColor.h"

namespace {
QString comparable(const QString& name) { return name.trimmed().toLower(); }
}  // namespace

bool SpotColorLibrary::CanAddSpot(const std::shared_ptr<const CMColor>& colour) const {
  if (!colour) return false;
  const QString name = comparable(colour->name);
  if (name.isEmpty()) return false;
  for (const std::shared_ptr<CMColor>& held : Colors)
    if (held && comparable(held->name) == name) return false;
  return true;
}
