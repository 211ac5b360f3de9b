// The settings that are not measurement settings: auto-print, the measurement key, the custom
// report template, the two custom logos, the version line and the three links.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>

#include "colour/T7NCMProfiles.h"
#include "controls/CanvasButton.h"
#include "controls/FileTypes.h"
#include "controls/MainGUIHook.h"
#include "controls/OrvelTextField.h"
#include "controls/SimpleButton.h"
#include "controls/ThemeLabel.h"
#include "dialogs/DialogFrame.h"
#include "dialogs/FileChoosers.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "io/MyDynaPDFMBS.h"
#include "edition/OEMControl.h"
#include "io/ReportTemplateFile.h"
#include "platform/AppVersion.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "settings/Configuration.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "texts/Translations.h"

namespace {

const QString kAutoPrintKey = QStringLiteral("EnableAutoPrint");
const QString kDefaultICCRegistry = QStringLiteral("https://www.color.org/registry/index.xalter");

QString& iccRegistry() {
  static QString address = kDefaultICCRegistry;
  return address;
}

QString logoFile(bool dark) {
  return QDir(Folders::preferences()).filePath(dark ? QStringLiteral("qvdbannerd.png") : QStringLiteral("qvdbannerl.png"));
}

QImage banner(bool dark) { return dark ? OEMControl::bannerDark() : OEMControl::bannerLight(); }
void setBanner(bool dark, const QImage& picture) {
  if (dark) OEMControl::setBannerDark(picture);
  else OEMControl::setBannerLight(picture);
}

}  // namespace

QString Configuration::iccRegistryAddress() { return iccRegistry(); }
void Configuration::setIccRegistryAddress(const QString& address) {
  iccRegistry() = address.trimmed().isEmpty() ? kDefaultICCRegistry : address.trimmed();
}

// The bytes of `from` written whole to `to`, its folder made first; false with the reason
// otherwise.
bool Configuration::copyWhole(const QString& from, const QString& to, QString& error) {
  if (!QDir().mkpath(QFileInfo(to).absolutePath())) {
    error = QStringLiteral("The folder \"%1\" could not be made.").arg(QDir::toNativeSeparators(QFileInfo(to).absolutePath()));
    return false;
  }
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) {
    error = source.errorString();
    return false;
  }
  const QByteArray bytes = source.readAll();
  if (source.error() != QFile::NoError) {
    error = source.errorString();
    return false;
  }
  return SafeFile::write(to, bytes, &error);
}

void Configuration::autoPrintReportButton_Opening() {
  settingUP = true;
  CanvasButton* button = autoPrintReportButton;
  button->FontName = QStringLiteral("Arial Narrow");
  button->FontSize = 18;
  button->hasRadioButton = true;
  button->setSelected(false);
  button->ButtonFillColor = T7NGUI::SmartWhite();
  button->TextColor = T7NGUI::SmartBlack();
  button->setTitle(Translations::kEnableAutoPrint());
  button->isBottom = true;
  button->setTopline(true);
  const T7NDictionary* preferences = T7NApp::Preferences();
  button->setSelected(preferences && preferences->BooleanValue(kAutoPrintKey));
  settingUP = false;
}

// Flips what is stored, not what the button shows, and saves the preferences at once.
void Configuration::autoPrintReportButton_Tapped() {
  T7NDictionary* preferences = T7NApp::Preferences();
  if (!preferences) return;
  const bool enabled = !preferences->BooleanValue(kAutoPrintKey);
  autoPrintReportButton->setSelected(enabled);
  preferences->BooleanValue(kAutoPrintKey, enabled);
  preferences->save();
}

void Configuration::ShortCut_Opening() {
  settingUP = true;
  ShortCut->setText(T7NApp::Shortcut());
  settingUP = false;
}

// Stored exactly as typed, blanks included; empty means no measurement key.
void Configuration::ShortCut_TextChanged() {
  if (settingUP) return;
  T7NApp::setShortcut(ShortCut->getText());
  saveSettings();
}

void Configuration::CustomTemplateButton_Opening() {
  CustomTemplateButton->setBold(false);
  CustomTemplateButton->setCaption(T7NApp::getReportTemplate().isEmpty() ? Translations::kSelectcustomfile()
                                                                       : Translations::kRemovecustomfile());
  CustomTemplateButton->setAlignment(SimpleButton::Center);
}

void Configuration::CustomTemplateButton_Pressed() {
  const QString installed = T7NApp::getReportTemplate();
  if (installed.isEmpty()) return importTemplate();
  if (!T7NExtensions::Confirm(Translations::kRemoveTemplateConfirmation(), false)) return;
  if (!QFile::remove(installed))
    return T7NApp::T7NMessageBox(Translations::kCannotRemove(), Translations::kProblemRemovingTemplate());
  CustomTemplateButton->setCaption(Translations::kSelectcustomfile());
}

// A file that a report could not build on is refused with the reason before anything is
// touched, so that reports never fall back to the built-in page without a word. The old file is
// told about first and the copy still tried; the copy replaces it whole or not at all, and a copy
// that fails says why.
void Configuration::importTemplate() {
  const QString chosen = FileChoosers::openFile(FileTypes::Pdf());
  if (chosen.isEmpty() || !QFileInfo::exists(chosen)) return;
  if (const QString fault = MyDynaPDFMBS::TemplateFault(chosen); !fault.isEmpty())
    return T7NApp::T7NMessageBox(Translations::kCannotImport(), fault);
  const QString destination = QDir(T7NCM::systemFolder()).filePath(kGuidelinesFileName);
  if (QFileInfo::exists(destination) && !QFile::remove(destination))
    T7NApp::T7NMessageBox(Translations::kCannotImport(), Translations::kProblemRemovingTemplate());
  QString error;
  if (!copyWhole(chosen, destination, error))
    return T7NApp::T7NMessageBox(Translations::kCannotImport(), error);
  CustomTemplateButton->setCaption(Translations::kRemovecustomfile());
}

void Configuration::customLogoButton_Opening(bool dark) {
  SimpleButton* button = dark ? customLogoButtonDark : customLogoButtonLight;
  const QString choice = banner(dark).isNull() ? Translations::kSelectcustomfile() : Translations::kRemovecustomfile();
  button->setCaption(choice + QStringLiteral(" (") + (dark ? Translations::kDark() : Translations::kLight()) +
                     QStringLiteral(")"));
}

// A press follows the loaded picture, as the caption does: it removes the logo in use, and
// otherwise installs one. A logo file that could not be loaded is not the user's to lose unasked:
// it is kept aside when a new one takes its place.
void Configuration::customLogoButton_Pressed(bool dark) {
  if (!banner(dark).isNull()) {
    setBanner(dark, QImage());
    QFile::remove(logoFile(dark));
  } else if (!chooseLogo(dark)) {
    return;
  }
  customLogoButton_Opening(dark);
  MainGUI::ping();
}

// Copies the picture first and loads it from the copy, so that the logo in use is always the
// file that the next start loads. False when cancelled or refused (after saying so).
bool Configuration::chooseLogo(bool dark) {
  const QString chosen = FileChoosers::openFile(FileTypes::Png());
  if (chosen.isEmpty()) return false;
  if (QFileInfo::exists(logoFile(dark))) SafeFile::keepAside(logoFile(dark));
  QString error;
  const bool copied = copyWhole(chosen, logoFile(dark), error);
  const QImage picture = copied ? QImage(logoFile(dark)) : QImage();
  if (picture.isNull()) {
    if (copied) QFile::remove(logoFile(dark));
    T7NApp::T7NMessageBox(QString(), Translations::kProblemOpening());
    return false;
  }
  setBanner(dark, picture);
  return true;
}

void Configuration::Label28_Opening() { Label28->setText(T7NExtensions::applicationVersion()); }

void Configuration::CheckForUpdates_Pressed() {
  DialogFrame::openEditionPage(OEMControl::getDownloadPageURL(), QStringLiteral("The download page"));
}

void Configuration::openICCRegistry() {
  DialogFrame::openWebAddress(iccRegistryAddress(), QStringLiteral("The ICC profile registry page"));
}

void Configuration::openGuidelines() {
  const QString file = QDir(Folders::resources()).filePath(kGuidelinesFileName);
  if (!QFileInfo(file).isFile()) {
    T7NApp::T7NMessageBox(QStringLiteral("Missing file"), QStringLiteral("The file is not present.\n\nPlease reinstall"));
    return;
  }
  DialogFrame::openFile(file, QStringLiteral("The guidelines"));
}

// The three link notes act on the release of a press that began on them, wherever it ends.
bool Configuration::eventFilter(QObject* watched, QEvent* event) {
  const bool link = watched == Label30 || watched == Label31 || watched == Label32;
  if (!link || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease))
    return AwareContainer::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == Label32) openICCRegistry();
    else openGuidelines();
  }
  return true;
}
