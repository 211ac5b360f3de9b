#pragma once

#include <QStringList>

#include "colour/CMColor.h"

// A value of any number of channels (n-colour device data), in the colour space "<count>C".
class cmMulti : public CMColor {
public:
  // No channel names.
  explicit cmMulti(const QList<double>& channels);
  // One trimmed name per channel; a list that does not name every channel exactly once with a
  // non-blank name is replaced whole by the channel numbers "1", "2", ...
  cmMulti(const QList<double>& channels, const QStringList& names);

  QStringList ChannelNames;
};
