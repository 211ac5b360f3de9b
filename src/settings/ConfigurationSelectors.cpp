// The six option groups of the settings window: one family that differs only in its captions,
// the tolerance-set field it writes and whether the workspace shares that field.

#include "colour/T7NCMToleranceSet.h"
#include "controls/CanvasButton.h"
#include "settings/Configuration.h"

namespace {

using Group = Configuration::Group;

const QStringList& captions(Group group) {
  static const QStringList kCaptions[] = {
      {QStringLiteral("Tone Value"), QStringLiteral("Murray-Davies")},
      {QStringLiteral("CIE2000"), QStringLiteral("CMC1:1"), QStringLiteral("CIE94"), QStringLiteral("CIE76")},
      {QStringLiteral("ISO Status T"), QStringLiteral("ISO Status E")},
      {QStringLiteral("M0"), QStringLiteral("M1"), QStringLiteral("M2")},
      {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D50"), QStringLiteral("D55"), QStringLiteral("D65"),
       QStringLiteral("D75"), QStringLiteral("F2"), QStringLiteral("F7"), QStringLiteral("F11")},
      // U+00BA, the masculine ordinal indicator, as the captions have always been written.
      {QStringLiteral("2\u00BA"), QStringLiteral("10\u00BA")}};
  return kCaptions[int(group)];
}

const QStringList kDensityStatuses = {QStringLiteral("T"), QStringLiteral("E")};
const QStringList kObservers = {QStringLiteral("2"), QStringLiteral("10")};

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Without a current set (colour science not started) nothing is marked or stored.
T7NCM::ToleranceSet* tolerances() { return T7NCM::defaultTolerance().get(); }

}  // namespace

bool Configuration::optionMarked(Group group, int index, const QString& caption) {
  if (!tolerances()) return false;
  const T7NCM::ToleranceSet& set = *tolerances();
  switch (group) {
  case Group::DotArea: return set.useMurrayDavies == (index == 1);
  case Group::Difference: return qint64(set.DeltaEType) == index;
  case Group::DensityStatus: return sameText(set.DefaultDensitystatus, kDensityStatuses.value(index));
  case Group::Mcondition: {
    const qint64 condition = qint64(set.defaultMCondition);
    // 255, "not set", has always shown as M0.
    return condition == index || (index == 0 && condition == 255);
  }
  case Group::Illuminant: return sameText(set.defaultIll, caption);
  case Group::Observer: return sameText(set.DefaultObs, kObservers.value(index));
  }
  return false;
}

void Configuration::storeOption(Group group, int index, const QString& caption) {
  if (!tolerances()) return;
  T7NCM::ToleranceSet& set = *tolerances();
  switch (group) {
  case Group::DotArea: set.useMurrayDavies = index != 0; break;
  case Group::Difference: set.DeltaEType = T7NCM::DeltaETypes(index); break;
  case Group::DensityStatus: set.DefaultDensitystatus = index == 0 ? QStringLiteral("T") : QStringLiteral("E"); break;
  case Group::Mcondition: set.defaultMCondition = T7NCM::MeasurementModes(index); break;
  case Group::Illuminant: set.defaultIll = caption; break;
  case Group::Observer: set.DefaultObs = index == 0 ? QStringLiteral("2") : QStringLiteral("10"); break;
  }
}

void Configuration::Option_Opening(Group group, CanvasButton* button) {
  settingUP = true;
  const int index = button->property("index").toInt();
  button->FontName = QStringLiteral("Arial Narrow");
  button->FontSize = 18;
  button->hasRadioButton = true;
  button->setSelected(false);
  button->ButtonFillColor = T7NGUI::SmartWhite();
  button->TextColor = T7NGUI::SmartBlack();
  button->setTitle(captions(group).value(index));
  button->setTopline(index == 0);
  button->isBottom = index == memberCount(group) - 1;
  button->setSelected(optionMarked(group, index, button->getTitle()));
  settingUP = false;
}

// A tap always stores, saves and (but for the dot area) queues the workspace save, also when
// the member was already marked.
void Configuration::Option_Tapped(Group group, CanvasButton* button) {
  if (settingUP) return;
  const int tapped = button->property("index").toInt();
  for (CanvasButton* each : mGroups[size_t(group)]) each->setSelected(each == button);
  storeOption(group, tapped, button->getTitle());
  saveSettings();
  if (group != Group::DotArea) queueWorkspaceSave();
}

void Configuration::markOptions(Group group) {
  // By the captions of the table, not the members', which are empty until the window opens.
  for (CanvasButton* button : mGroups[size_t(group)]) {
    const int index = button->property("index").toInt();
    button->setSelected(optionMarked(group, index, captions(group).value(index)));
  }
}
