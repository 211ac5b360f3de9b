#pragma once

#include <QString>
#include <memory>

#include "colour/CMLab.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"

// A local colour bar of spot Lab patches, as the colour-bar store lists one; colour management
// must be running.
inline std::shared_ptr<PatchSet> spotColorBar(const QString& id, const QString& name, int patches = 2) {
  auto bar = std::make_shared<PatchSet>();
  for (int i = 0; i < patches; ++i) {
    auto lab = std::make_shared<CMLab>(60 - i, 40 + i, 50, QStringLiteral("D50"), QStringLiteral("2"));
    lab->name = QStringLiteral("Spot %1").arg(i + 1);
    bar->addPatch(ColorBarPatchDefinition::CreateGenericReference(lab, 100), false);
  }
  bar->ID = id;
  bar->Name = name;
  return bar;
}
