#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class PatchSet;

// The G7 overview of the whole bar, with its PDF report.
class G7Results : public QWidget {
  Q_OBJECT
public:
  explicit G7Results(QWidget* parent = nullptr);

  // Refreshes the results for the set; without force, a set whose UpdateVersion equals that of
  // the set shown last is not worked out again.
  void setPatchSet(const std::shared_ptr<PatchSet>& set, bool force);
  const std::shared_ptr<PatchSet>& shownSet() const { return mShown; }

  // The job to report on, asked when the report is requested; unset or none: no report.
  std::function<std::shared_ptr<PatchSet>()> getPatchSet;

signals:
  // After every report attempt for which getPatchSet answered a set.
  void ReportComplete();

private:
  std::shared_ptr<PatchSet> mShown;
  qint64 mShownVersion = -1;
};
