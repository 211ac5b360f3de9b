#include "colour/cmMulti.h"

cmMulti::cmMulti(const QList<double>& channels)
    : CMColor(channels, QString::number(channels.size()) + QLatin1Char('C')) {}

cmMulti::cmMulti(const QList<double>& channels, const QStringList& names) : cmMulti(channels) {
  for (const QString& channelName : names) {
    const QString trimmed = channelName.trimmed();
    if (!trimmed.isEmpty()) ChannelNames << trimmed;
  }
  if (ChannelNames.size() == channels.size()) return;
  // A partial list would pair names with the wrong channels: number them all instead.
  ChannelNames.clear();
  for (qsizetype channel = 1; channel <= channels.size(); ++channel) ChannelNames << QString::number(channel);
}
