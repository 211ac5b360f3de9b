#pragma once

#include <QList>
#include <memory>

class CMColor;

// A colour library: named spot colours, Lab or spectral values, in the order they were loaded.
class SpotColorLibrary {
public:
  // Whether `colour` may join the library: its name, trimmed and lower-cased, is not empty and
  // differs from the name of every colour already in it, compared the same way. Changes nothing.
  bool CanAddSpot(const std::shared_ptr<const CMColor>& colour) const;

  QList<std::shared_ptr<CMColor>> Colors;
};
