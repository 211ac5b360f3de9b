#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class ColorBarPatchDefinition;
class PatchSet;

namespace T7NCM {
class ToleranceSet;
}

// The colour-bar builder: composes patches for the bar in work or picks a stored colour bar, and
// hands the result to its host through its events.
class ColorBarBuilder : public QWidget {
  Q_OBJECT
public:
  using Patch = std::shared_ptr<ColorBarPatchDefinition>;

  explicit ColorBarBuilder(QWidget* parent = nullptr);

  // Refills the list of stored colour bars from the application's colour-bar list.
  void LoadColorBars();
  // Whether the builder waits for a measurement of its own.
  bool WantsMeasurement() const;

  // The host's bar, asked before anything is added; unset: none.
  std::function<std::shared_ptr<PatchSet>()> GetPatchSet;
  // The bar's tolerances, for turning a CMYK build into Lab; unset: none.
  std::function<std::shared_ptr<T7NCM::ToleranceSet>()> getTolerances;

signals:
  void AddPatches(const QList<Patch>& patches);
  void AddPatchSet(const std::shared_ptr<PatchSet>& set);
  void ClosePressed();
  void dismissMe();
};
