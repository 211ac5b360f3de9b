#pragma once

#include <QList>
#include <QListWidget>
#include <QString>
#include <array>
#include <optional>
#include <memory>

#include "controls/AwareContainer.h"
#include "settings/AdminLock.h"

class CanvasButton;
class OrvelTextField;
class PagePanel;
class QLineEdit;
class SimpleButton;
class ThemeLabel;
namespace QVDPortal {
class PortalClient;
class PortalState;
}
namespace T7NCM {
class ICCProfile;
class ToleranceSet;
}  // namespace T7NCM

// The list of CMYK profiles on the settings page: the rows carry the profiles they show, draw a
// radio ring (ProfileList) with a grey subtitle under the seven CGATS.21 reference conditions, and
// a press below the last row is swallowed so that it never clears the chosen profile.
class ProfilesListBox : public QListWidget {
  Q_OBJECT
public:
  static constexpr int kDefaultRowHeight = 45;

  explicit ProfilesListBox(QWidget* parent);

  void addProfileRow(const QString& text, const std::shared_ptr<T7NCM::ICCProfile>& profile);
  std::shared_ptr<T7NCM::ICCProfile> rowTag(int row) const;
  std::shared_ptr<T7NCM::ICCProfile> SelectedRowTag() const;
  void removeAllRows();
  // The grey line drawn under a row's name, or empty: "CGATS21_CRPC6.icc" reads
  // "GRACoL/Premium Coated".
  static QString subtitle(const QString& rowText);

protected:
  void mousePressEvent(QMouseEvent* event) override;

private:
  QList<std::shared_ptr<T7NCM::ICCProfile>> mTags;  // the profile of each row
};

// The settings panel of the main window: the measurement settings, tolerances, CMYK profiles,
// logos and output options of the current tolerance set and preferences on page 0 of its page
// panel, and the administrator lock's page (page 1) in their place while the lock is on. Every
// change is stored as it is made; the seven settings a portal workspace shares are also queued
// for the portal, and follow the workspace (of the portal state it was given) and the account's
// right to change them.
//
// The window writes values into its own controls with `settingUP` raised; the change handlers
// ignore what arrives meanwhile, so showing a value never stores it again.
class Configuration : public AwareContainer, public AdminLock::iAdminLock {
  Q_OBJECT
public:
  explicit Configuration(QVDPortal::PortalClient& client, QWidget* parent = nullptr);
  ~Configuration() override;

  // The option groups, each a column of radio-style buttons told apart by index from the top.
  enum class Group { DotArea, Difference, DensityStatus, Mcondition, Illuminant, Observer };

  // Members of the option groups; nullptr for an index the group does not have.
  CanvasButton* DotArea(int index) const { return member(Group::DotArea, index); }
  CanvasButton* Difference(int index) const { return member(Group::Difference, index); }
  CanvasButton* DensityStatus(int index) const { return member(Group::DensityStatus, index); }
  CanvasButton* Mcondition(int index) const { return member(Group::Mcondition, index); }
  CanvasButton* Illuminant(int index) const { return member(Group::Illuminant, index); }
  CanvasButton* Observer(int index) const { return member(Group::Observer, index); }
  CanvasButton* member(Group group, int index) const;
  int memberCount(Group group) const;

  // Re-reads the shared settings after the portal applied a workspace's settings, and enables
  // their controls only for an account that may manage the selected workspace.
  void WorkspaceSettingsUpdated();
  // Rebuilds the profile list and marks the current tolerance set's profile.
  void ShowLoadedProfiles();
  void AdninLockedStatusChanged(bool locked) override;
  void doPositionButtonUnlock();

  // The ICC profile registry page that the note under the profile list opens: a setting.
  static QString iccRegistryAddress();
  static void setIccRegistryAddress(const QString& address);
  static inline const QString kGuidelinesFileName = QStringLiteral("Vexo Orvel Report Template.pdf");

  bool settingUP = false;

  // The controls, by their layout names.
  PagePanel* PagePanel1 = nullptr;
  ThemeLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
             *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label10 = nullptr, *Label11 = nullptr,
             *Label12 = nullptr, *Label13 = nullptr, *Label18 = nullptr, *Label19 = nullptr, *Label21 = nullptr,
             *Label22 = nullptr, *Label23 = nullptr, *Label24 = nullptr, *Label25 = nullptr, *Label26 = nullptr,
             *Label27 = nullptr, *Label28 = nullptr, *Label29 = nullptr, *Label30 = nullptr, *Label31 = nullptr,
             *Label32 = nullptr, *Label33 = nullptr, *Label34 = nullptr, *Label35 = nullptr, *adminLockText = nullptr;
  CanvasButton* autoPrintReportButton = nullptr;
  SimpleButton *CheckForUpdates = nullptr, *CustomTemplateButton = nullptr, *DefaultButton = nullptr,
               *RemoveProfileButton = nullptr, *AddProfileButton = nullptr, *buttonLock = nullptr,
               *customLogoButtonLight = nullptr, *customLogoButtonDark = nullptr;
  OrvelTextField* ShortCut = nullptr;
  ProfilesListBox* Profiles = nullptr;
  QLineEdit *TheToleranceSpot = nullptr, *TheToleranceSubstrate = nullptr, *theToleranceCMY = nullptr,
            *theToleranceRGB = nullptr, *theToleranceBlack = nullptr, *TheToleranceMaxGray = nullptr,
            *TheToleranceAverageGray = nullptr, *TheToleranceAverageCMYK = nullptr, *TheToleranceMaxCMYK = nullptr;

protected:
  // Writes the tolerance set and the preferences, and queues the workspace save: the two ways
  // out of the window, kept apart so that tests can count them.
  virtual void saveSettings();
  virtual void queueWorkspaceSave();

  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
  void PagePanel1_PanelChanged();
  void buttonLock_Pressed();
  void DefaultButton_Pressed();
  void autoPrintReportButton_Tapped();
  void ShortCut_TextChanged();
  void CustomTemplateButton_Pressed();
  void CheckForUpdates_Pressed();
  void Profiles_SelectionChanged();
  void AddProfileButton_Pressed();
  void RemoveProfileButton_Pressed();

private:
  struct ToleranceField {
    QLineEdit* Configuration::*field;
    double T7NCM::ToleranceSet::*tolerance;
    const char* defaultText;  // what Defaults writes, with a full stop
    double lowest, highest;   // what the operator may type, to the tenth
  };
  // The nine fields in the order Defaults writes them; the spot field, first, is the shared one.
  static const std::array<ToleranceField, 9> kToleranceFields;

  // Building, in the layout's order (ConfigurationLayout.cpp).
  void CreateControls();
  void _CreateControls0();
  void _CreateControls1();
  void _CreateControls2();
  ThemeLabel* addLabel(const char* name, const QString& text, const QRect& where, const QString& face, double size,
                       int locks, bool multiLine = false, int page = 0);
  CanvasButton* addOption(Group group, int index, int top, int left);
  SimpleButton* addPushButton(const char* name, const QString& caption, const QRect& where, int locks, int page = 0);
  QLineEdit* addToleranceField(const char* name, const QRect& where);
  void createColumn5Controls();
  void createToleranceFields();
  void setTabOrder();
  QWidget* settingsPage() const;

  // Opening of the window and of every control (Configuration.cpp and the handler files).
  void Event_Opening();
  void openControls();
  void colourLabels();

  // The option groups (ConfigurationSelectors.cpp).
  void Option_Opening(Group group, CanvasButton* button);
  void Option_Tapped(Group group, CanvasButton* button);
  void markOptions(Group group);
  static bool optionMarked(Group group, int index, const QString& caption);
  static void storeOption(Group group, int index, const QString& caption);

  // The tolerance fields (ConfigurationTolerances.cpp).
  void ToleranceField_Opening(const ToleranceField& entry);
  void ToleranceField_TextChanged(const ToleranceField& entry);
  void ToleranceField_TypingEnded(const ToleranceField& entry);
  static QString toleranceText(double tolerance);
  static std::optional<double> readTolerance(const QString& text);

  // Profiles (ConfigurationProfiles.cpp).
  void showProfiles(const QList<std::shared_ptr<T7NCM::ICCProfile>>& profiles, const QString& current, bool added);
  bool installProfile(const QString& chosen);
  void useProfile(const std::shared_ptr<T7NCM::ICCProfile>& profile);

  // Template, logos, key, auto-print and links (ConfigurationOutput.cpp).
  void autoPrintReportButton_Opening();
  void ShortCut_Opening();
  void CustomTemplateButton_Opening();
  void importTemplate();
  void customLogoButton_Opening(bool dark);
  void customLogoButton_Pressed(bool dark);
  bool chooseLogo(bool dark);
  void Label28_Opening();
  void openGuidelines();
  void openICCRegistry();

  void setSharedControlsEnabled(bool enabled);
  // The bytes of `from` written whole to `to` (its folder made first), or nothing there at all:
  // a copy cut short never stays behind. False with the reason.
  static bool copyWhole(const QString& from, const QString& to, QString& error);

  std::array<QList<CanvasButton*>, 6> mGroups;
  bool mOpened = false;
  QVDPortal::PortalClient& mClient;
  QVDPortal::PortalState& mPortal;  // the client's
};
