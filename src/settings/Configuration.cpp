// The settings window's frame: opening, painting, resizing, the lock page and the refresh after
// the portal applied a workspace's settings.

#include "settings/Configuration.h"

#include <QDebug>
#include <QLineEdit>
#include <QPainter>
#include <utility>

#include "colour/T7NCMToleranceSet.h"
#include "controls/CanvasButton.h"
#include "controls/Graphics.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "platform/Errors.h"
#include "portal/QVDPortalWorkspaceSettings.h"
#include "portal_state/QVDPortal.h"
#include "settings/AdminLockDialogs.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "texts/Translations.h"

Configuration::Configuration(QVDPortal::PortalClient& client, QWidget* parent) : AwareContainer(parent), mClient(client), mPortal(client.portal()) {
  setFocusPolicy(Qt::NoFocus);
  resize(1326, 794);
  CreateControls();
  PagePanel1->setCurrentIndex(0);
}

// A focused tolerance field loses the focus as the window goes, which ends its typing: by then
// there is no window left to store the value in.
Configuration::~Configuration() {
  for (const ToleranceField& entry : kToleranceFields)
    if (QLineEdit* field = this->*entry.field) disconnect(field, nullptr, this, nullptr);
}

CanvasButton* Configuration::member(Group group, int index) const {
  const QList<CanvasButton*>& members = mGroups[size_t(group)];
  return index >= 0 && index < members.size() ? members[index] : nullptr;
}

int Configuration::memberCount(Group group) const { return int(mGroups[size_t(group)].size()); }

void Configuration::saveSettings() {
  const bool saved = T7NApp::save();
  const T7NDictionary* preferences = T7NApp::Preferences();
  T7NApp::TellUnsavedSettings(QStringLiteral("The settings"), preferences ? preferences->location() : QString(), saved);
}

void Configuration::queueWorkspaceSave() { QVDPortal::QueueWorkspaceSettingsSave(mClient); }

void Configuration::showEvent(QShowEvent* event) {
  AwareContainer::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  Event_Opening();
}

// The controls fill themselves first, then the window follows the lock and themes its labels.
void Configuration::Event_Opening() {
  openControls();
  bool locked = false;
  try {
    locked = AdminLock::Register(this);
  } catch (const NilObjectException& error) {
    qWarning().noquote() << "The administrator lock could not be read:" << error.what();
  }
  PagePanel1->setCurrentIndex(locked ? 1 : 0);
  colourLabels();
}

void Configuration::openControls() {
  for (size_t group = 0; group < mGroups.size(); ++group) {
    for (CanvasButton* button : mGroups[group]) {
      button->initialize();
      Option_Opening(Group(group), button);
    }
  }
  autoPrintReportButton->initialize();
  autoPrintReportButton_Opening();
  CustomTemplateButton_Opening();
  DefaultButton->setAlignment(SimpleButton::Center);
  DefaultButton->setCaption(Translations::kDefaults());
  AddProfileButton->setCaption(QStringLiteral("+"));
  RemoveProfileButton->setCaption(QStringLiteral("-"));
  for (SimpleButton* button : {DefaultButton, AddProfileButton, RemoveProfileButton, CustomTemplateButton}) {
    button->setAlignment(SimpleButton::Center);
    button->setBold(false);
  }
  Label28_Opening();
  ShortCut_Opening();
  ShowLoadedProfiles();
  for (const ToleranceField& entry : kToleranceFields) ToleranceField_Opening(entry);
  doPositionButtonUnlock();
  customLogoButton_Opening(false);
  customLogoButton_Opening(true);
}

void Configuration::colourLabels() {
  // ThemeLabel is no QObject class of its own, so findChildren cannot pick the labels out.
  for (QWidget* control : findChildren<QWidget*>())
    if (auto* label = dynamic_cast<ThemeLabel*>(control)) label->setTextColor(T7NGUI::SmartBlack());
}

// The rule above the profile list belongs to the settings page.
void Configuration::paintEvent(QPaintEvent*) {
  if (PagePanel1->currentIndex() == 1) return;
  QPainter painter(this);
  Graphics g(painter);
  g.setColor(T7NGUI::SmartBlack());
  g.setPenSize(2);
  const QRect list(Profiles->mapTo(this, QPoint(0, 0)), Profiles->size());
  g.drawLine(list.left(), list.top() - 2, list.left() + list.width(), list.top() - 2);
}

void Configuration::resizeEvent(QResizeEvent* event) {
  AwareContainer::resizeEvent(event);
  doPositionButtonUnlock();
}

void Configuration::PagePanel1_PanelChanged() { update(); }

void Configuration::AdninLockedStatusChanged(bool locked) { PagePanel1->setCurrentIndex(locked ? 1 : 0); }

// Centres the unlock button on the page and the sentence 10 points above it; halves are
// truncated toward zero, as the layout has always placed them.
void Configuration::doPositionButtonUnlock() {
  const double pageWidth = PagePanel1->width(), pageHeight = PagePanel1->height();
  const int left = int(pageWidth / 2 - buttonLock->width() / 2.0);
  const int top = int(pageHeight / 2 - buttonLock->height() / 2.0);
  buttonLock->move(left, top);
  adminLockText->move(int(pageWidth / 2 - adminLockText->width() / 2.0), top - adminLockText->height() - 10);
}

void Configuration::buttonLock_Pressed() {
  QString password;
  if (!WinAdminLockChallenge::Challenge(password, this)) return;
  const bool unlocked = AdminLock::SetLocked(password, false);
  password.fill(QChar(0));
  password.clear();
  if (!unlocked) T7NApp::T7NMessageBox(QString(), AdminLock::kIncorrectAdminLockPassword());
}

void Configuration::WorkspaceSettingsUpdated() {
  ShowLoadedProfiles();
  settingUP = true;
  for (Group group : {Group::Difference, Group::DensityStatus, Group::Mcondition, Group::Illuminant, Group::Observer})
    markOptions(group);
  // A value being typed is the user's until the typing ends, whatever the workspace says meanwhile.
  if (const auto tolerances = T7NCM::defaultTolerance(); tolerances && !TheToleranceSpot->isModified())
    TheToleranceSpot->setText(toleranceText(tolerances->ToleranceSpot));
  const auto workspace = mPortal.SelectedWorkspace();
  const bool mayManage = workspace && QVDPortal::CanModifyWorkspaceSettings(mClient, workspace->ID);
  setSharedControlsEnabled(mayManage);
  if (!mayManage) RemoveProfileButton->setEnabled(false);
  settingUP = false;
  update();
}

void Configuration::setSharedControlsEnabled(bool enabled) {
  for (Group group : {Group::Difference, Group::DensityStatus, Group::Mcondition, Group::Illuminant, Group::Observer}) {
    for (CanvasButton* button : mGroups[size_t(group)]) button->setEnabled(enabled);
  }
  Profiles->setEnabled(enabled);
  TheToleranceSpot->setEnabled(enabled);
  DefaultButton->setEnabled(enabled);
}
