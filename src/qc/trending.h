#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class PatchSet;

// The trend view of a series of saved jobs of one colour bar.
class trending : public QWidget {
  Q_OBJECT
public:
  using Jobs = QList<std::shared_ptr<PatchSet>>;

  explicit trending(QWidget* parent = nullptr);

  // Rebuilds the view from the jobs, oldest first.
  void BuildData(const Jobs& jobs);
  const Jobs& jobs() const { return mJobs; }

  // Whether the view follows the job in work; unset: false.
  std::function<bool()> isLive;

signals:
  // A point of the chart was picked: its job and the tag of its data series.
  void SelectedPatch(const std::shared_ptr<PatchSet>& job, const QString& tag);
  void TestTypeUpdated(const Jobs& jobs);

private:
  Jobs mJobs;
};
