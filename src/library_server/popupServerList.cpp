#include "library_server/popupServerList.h"

#include "library_server/ServerBookmark.h"
#include "library_server/WinServerBookmark.h"
#include "texts/Translations.h"

popupServerList::popupServerList(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::activated, this, &popupServerList::SelectionChanged);
}

popupServerList::~popupServerList() { Closing(); }

QList<QPointer<popupServerList>>& popupServerList::Popups() {
  static QList<QPointer<popupServerList>> popups;
  return popups;
}

void popupServerList::ClearOut() { Popups().removeIf([](const QPointer<popupServerList>& menu) { return !menu; }); }

void popupServerList::Opening() {
  ClearOut();
  if (!Popups().contains(this)) Popups().append(this);
  UpdateList();
}

void popupServerList::Closing() {
  ClearOut();
  Popups().removeIf([this](const QPointer<popupServerList>& menu) { return menu == this; });
}

void popupServerList::showEvent(QShowEvent* event) {
  QComboBox::showEvent(event);
  Opening();
}

void popupServerList::UpdateList() {
  clear();
  mRowTags.clear();
  for (const auto& bookmark : std::as_const(ServerBookmark::bookmarks())) {
    addItem(bookmark->DisplayName());
    mRowTags.append(bookmark);
  }
  insertSeparator(count());
  addItem(ServerBookmark::bookmarks().isEmpty() ? Translations::kNew() : Translations::kEdit());
  setCurrentIndex(-1);
}

void popupServerList::ServersUpdated() {
  ClearOut();
  // A copy: a menu rebuilt here may be shown or destroyed by what its owner does meanwhile.
  const QList<QPointer<popupServerList>> menus = Popups();
  for (const auto& menu : menus) {
    if (menu) menu->UpdateList();
  }
}

void popupServerList::SelectionChanged(int row) {
  if (row < 0) return;
  if (row == count() - 1) {
    const QPointer<popupServerList> self(this);  // the editor runs its own event loop
    WinServerBookmark::Edit();
    if (self) setCurrentIndex(-1);
    ServersUpdated();
    return;
  }
  // The separator row has no bookmark and raises nothing.
  const auto bookmark = row < mRowTags.size() ? mRowTags[row] : nullptr;
  setCurrentIndex(-1);
  if (bookmark) emit ServerSelected(bookmark);
}
