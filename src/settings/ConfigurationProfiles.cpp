// The CMYK profile list: its rows and their drawing, choosing the current tolerance set's
// profile, and installing and removing the profiles the user added.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include "colour/ProfileExtensions.h"
#include "colour/T7NCMToleranceSet.h"
#include "controls/FileTypes.h"
#include "controls/Graphics.h"
#include "controls/NameElision.h"
#include "controls/SimpleButton.h"
#include "controls/WholeNameTipDelegate.h"
#include "dialogs/FileChoosers.h"
#include "dialogs/T7NExtensionsDialogs.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/Fonts.h"
#include "settings/Configuration.h"
#include "settings/ProfileList.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

using T7NCM::ICCProfile;
using ProfilePtr = std::shared_ptr<ICCProfile>;

namespace {

constexpr int kTextIndent = 25;

QString normalised(const QString& text) { return text.trimmed().toLower(); }

// Draws a row as the settings list always has: ring and dot, the name 25 points in, and the
// printing condition in grey near the bottom of the seven registry profiles' rows.
// Shows the whole name as the tooltip of a row that cuts it.
class ProfileRowDelegate : public WholeNameTipDelegate {
public:
  using WholeNameTipDelegate::WholeNameTipDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto* list = static_cast<const QListWidget*>(parent());
    const QString text = index.data().toString();
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    const bool last = index.row() == list->count() - 1;
    ProfileList::paintCellBackground(*painter, option.rect.size(), true, option.state & QStyle::State_Selected, last,
                                     ProfilesListBox::kDefaultRowHeight);
    Graphics g(*painter);
    if (const QString subtitle = ProfilesListBox::subtitle(text); !subtitle.isEmpty()) {
      g.setFont(Fonts::font(QStringLiteral("Arial"), 11));
      // A shade darker than the layout's 808080 on the light face, which read too faintly there.
      g.setColor(T7NGUI::ColorGroup(QColor(0x73, 0x73, 0x73), QColor(0x80, 0x80, 0x80)).color());
      const QString shown = g.metrics().elidedText(subtitle, Qt::ElideRight, option.rect.width() - 45);
      g.drawText(shown, kTextIndent, ProfilesListBox::kDefaultRowHeight - 5);
    }
    g.setFont(list->font());
    g.setColor(list->isEnabled() ? T7NGUI::SmartBlack() : T7NGUI::smartGray());
    const double baseline = (option.rect.height() + g.metrics().ascent() - g.metrics().descent()) / 2 - 2;
    g.drawText(NameElision::tellApart(text, g.metrics(), option.rect.width() - kTextIndent - 4), kTextIndent, baseline);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), ProfilesListBox::kDefaultRowHeight};
  }
};

}  // namespace

ProfilesListBox::ProfilesListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new ProfileRowDelegate(this));
  setFont(Fonts::font(QStringLiteral("Arial"), 16));
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setUniformItemSizes(true);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  // Transparent: the rows fill themselves and the space below them shows the page.
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
}

void ProfilesListBox::addProfileRow(const QString& text, const ProfilePtr& profile) {
  mTags.append(profile);
  addItem(text);
}

ProfilePtr ProfilesListBox::rowTag(int row) const {
  return row >= 0 && row < mTags.size() && row < count() ? mTags[row] : nullptr;
}

ProfilePtr ProfilesListBox::SelectedRowTag() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  return selected.size() == 1 ? rowTag(row(selected.first())) : nullptr;
}

void ProfilesListBox::removeAllRows() {
  mTags.clear();
  clear();
}

QString ProfilesListBox::subtitle(const QString& rowText) {
  static const QHash<QString, QString> kConditions = {
      {QStringLiteral("cgats21_crpc1.icc"), QStringLiteral("Coldset Newsprint")},
      {QStringLiteral("cgats21_crpc2.icc"), QStringLiteral("Improved Newsprint/Flexo")},
      {QStringLiteral("cgats21_crpc3.icc"), QStringLiteral("Uncoated/Matte")},
      {QStringLiteral("cgats21_crpc4.icc"), QStringLiteral("Super-calendared (SCA)")},
      {QStringLiteral("cgats21_crpc5.icc"), QStringLiteral("Publication/SWOP")},
      {QStringLiteral("cgats21_crpc6.icc"), QStringLiteral("GRACoL/Premium Coated")},
      {QStringLiteral("cgats21_crpc7.icc"), QStringLiteral("Extra-Large/Wide Format")}};
  return kConditions.value(rowText.toLower());
}

// A press on no row is swallowed: clicking the empty area never clears the chosen profile.
void ProfilesListBox::mousePressEvent(QMouseEvent* event) {
  if (ProfileList::pressHitsNoRow(*this, event->position().toPoint())) {
    event->accept();
    return;
  }
  QListWidget::mousePressEvent(event);
}

void Configuration::ShowLoadedProfiles() {
  settingUP = true;
  RemoveProfileButton->setEnabled(false);
  Profiles->removeAllRows();
  const auto tolerances = T7NCM::defaultTolerance();
  const QString current = tolerances ? normalised(tolerances->CMYKProfileName) : QString();
  showProfiles(T7NCM::appProfiles(), current, false);
  showProfiles(T7NCM::AddedProfiles(), current, true);
  if (Profiles->selectedItems().isEmpty() && Profiles->count() > 0) Profiles->setCurrentRow(0);
  settingUP = false;
}

// A later match replaces an earlier one, so an added profile wins over a shipped namesake.
void Configuration::showProfiles(const QList<ProfilePtr>& profiles, const QString& current, bool added) {
  for (const ProfilePtr& profile : profiles) {
    const QString name = T7NExtensions::DisplayName(profile);
    Profiles->addProfileRow(name, profile);
    if (normalised(name) != current) continue;
    if (added) RemoveProfileButton->setEnabled(true);
    Profiles->setCurrentRow(Profiles->count() - 1);
  }
}

void Configuration::Profiles_SelectionChanged() {
  const QList<QListWidgetItem*> selected = Profiles->selectedItems();
  if (selected.isEmpty()) {
    RemoveProfileButton->setEnabled(false);
    return;
  }
  const QString text = normalised(selected.first()->text());
  for (const bool added : {false, true}) {
    for (const ProfilePtr& profile : added ? T7NCM::AddedProfiles() : T7NCM::appProfiles()) {
      if (normalised(profile->name()) != text) continue;
      RemoveProfileButton->setEnabled(added);
      if (!settingUP) useProfile(profile);
      return;
    }
  }
  RemoveProfileButton->setEnabled(false);
}

void Configuration::useProfile(const ProfilePtr& profile) {
  const auto tolerances = T7NCM::defaultTolerance();
  if (!tolerances) return;
  tolerances->setDefaultProfile(profile);
  saveSettings();
  queueWorkspaceSave();
}

namespace {

// Rows and tolerance sets name a profile by its display name, as the list compares it: a second
// profile of a listed name (a copy of a built-in one under another file name) could be neither
// told apart in the list nor chosen.
bool listed(const ProfilePtr& profile) {
  const QString name = normalised(T7NExtensions::DisplayName(profile));
  for (const auto* list : {&T7NCM::appProfiles(), &T7NCM::AddedProfiles()})
    for (const ProfilePtr& known : *list)
      if (normalised(T7NExtensions::DisplayName(known)) == name) return true;
  return false;
}

}  // namespace

void Configuration::AddProfileButton_Pressed() {
  const QString chosen = FileChoosers::openFile(
      FileChoosers::OpenDialog{FileTypes::ICC(), Translations::kICCProfile(), Translations::kImport(),
                               Translations::kSelectCMYKProfile(), T7NCM::getSystemProfileFolder()});
  if (chosen.isEmpty()) return;
  ProfilePtr profile;
  try {
    profile = ICCProfile::openFile(chosen);
  } catch (const RuntimeException&) {
  }
  if (!profile) return T7NApp::T7NMessageBox(Translations::kProfileError(), Translations::kProblemLoadingProfile());
  if (normalised(T7NCM::ColorSpaceName(profile)) != QLatin1String("cmyk"))
    return T7NApp::T7NMessageBox(Translations::kUnsupportedColorSpace(), Translations::kOnlyCMYKProfiles());
  if (QFileInfo::exists(QDir(T7NCM::cmykFolder()).filePath(QFileInfo(chosen).fileName())) || listed(profile))
    return T7NApp::T7NMessageBox(Translations::kDuplicateProfile(), Translations::kDuplicateProfileExplanation());
  if (!installProfile(chosen))
    return T7NApp::T7NMessageBox(Translations::kCouldNotInstall(), Translations::kProblemInstallingProfile());
  T7NCM::sortAppProfiles();
  ShowLoadedProfiles();
  emit ProfilesNotifier::instance().ProfilesChanged();
}

// Copies the file into the profile store and lists the copy. A copy that cannot be made whole,
// or not opened again, is taken away, so that trying again is not refused as a duplicate.
bool Configuration::installProfile(const QString& chosen) {
  const QString installed = QDir(T7NCM::cmykFolder()).filePath(QFileInfo(chosen).fileName());
  QString error;
  if (!copyWhole(chosen, installed, error)) return false;
  try {
    T7NCM::AddedProfiles().append(ICCProfile::openFile(installed));
    return true;
  } catch (const RuntimeException&) {
    QFile::remove(installed);
    return false;
  }
}

void Configuration::RemoveProfileButton_Pressed() {
  const ProfilePtr profile = Profiles->SelectedRowTag();
  if (!profile) return;
  if (QFileInfo::exists(QDir(Folders::resources()).filePath(QFileInfo(profile->file()).fileName()))) return;
  if (!T7NExtensions::Confirm(Translations::kConfirmRemoveProfile(), false)) return;
  QList<ProfilePtr>& added = T7NCM::AddedProfiles();
  const bool removed = added.removeOne(profile);
  if (removed) {
    if (!QFile::remove(profile->file()) && QFileInfo::exists(profile->file()))
      qWarning().noquote() << "The removed profile's file could not be deleted:" << profile->file();
    // With no shipped profile left there is none to fall back on; the set keeps its own.
    const auto tolerances = T7NCM::defaultTolerance();
    if (tolerances && !T7NCM::appProfiles().isEmpty()) tolerances->setDefaultProfile(T7NCM::appProfiles().first());
    saveSettings();
    // The profile removed was the chosen one, so the workspace learns of the change as it
    // would of a row chosen.
    queueWorkspaceSave();
  }
  ShowLoadedProfiles();
  if (removed) emit ProfilesNotifier::instance().ProfilesChanged();
}
