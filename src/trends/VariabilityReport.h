#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "colour/T7NCMTypes.h"
#include "trends/deData.h"

class ColorBarPatchDefinition;
class PatchSet;

// How much each colour of a colour bar varies between saved jobs: the first job and every later
// job compatible with it are used, and for every colour of the first job the difference of its
// samples between every two used jobs is a point of that colour's series. A pair whose
// difference the template's formula does not give (or that is no number) makes no point.
class VariabilityReport {
public:
  using Jobs = QList<std::shared_ptr<PatchSet>>;

  explicit VariabilityReport(const Jobs& jobs);

  // The number of used jobs.
  qint64 Count() const { return usedJobs.size(); }
  QString getColorName(const QString& key) const;
  std::shared_ptr<deData> GetDataSet(const QString& key) const;
  QStringList getGeneralizedColorIDS() const { return Colors; }
  std::shared_ptr<ColorBarPatchDefinition> getTemplateColor(const QString& key) const;

  QStringList Colors;
  QList<std::shared_ptr<deData>> datasets;
  Jobs unusedJobs;
  Jobs usedJobs;

private:
  QList<deData::Point> pointsOf(const QString& key, T7NCM::DeltaETypes formula) const;

  QList<QHash<QString, std::shared_ptr<ColorBarPatchDefinition>>> mPatchesByKey;  // by used job
};
