// The registry of shown library lists, the broadcasts that tell them of library changes, and
// what each list does when told.
#include <QDebug>
#include <algorithm>
#include <QFileInfo>

#include "colour_views/SpotLibraryListBox.h"
#include "library_store/SpotColorLibrary.h"

namespace {

// Newest last. An entry does not keep its list alive; a list that went away is dropped the next
// time the registry is read.
QList<QPointer<SpotLibraryListBox>>& libraryListBoxes() {
  static QList<QPointer<SpotLibraryListBox>> listBoxes;
  return listBoxes;
}

// Runs the reaction in every live list, newest first. The registry is read afresh, so that a
// broadcast started from within another's reaction sees the lists as they are then; a list that
// a reaction destroyed is skipped, and one list's failure stays with it.
template <class Reaction>
void broadcast(const char* name, Reaction reaction) {
  for (const QPointer<SpotLibraryListBox>& listBox : SpotLibraryListBox::GetListBoxes()) {
    if (!listBox) continue;
    try {
      reaction(*listBox);
    } catch (const std::exception& failure) {
      qWarning() << "SpotLibraryListBox:" << name << "failed in one list -" << failure.what();
    }
  }
}

bool isFile(const QString& file) { return !file.isEmpty() && QFileInfo::exists(file); }

}  // namespace

void SpotLibraryListBox::registerListBox(SpotLibraryListBox* listBox) {
  // The store tells of changes to portal libraries through these; installing them again is
  // harmless, and keeps them in place after the store was set back to a fresh start.
  SpotColorLibrary::setListBroadcasts({&SpotLibraryListBox::ReleasePortalLibrary,
                                       &SpotLibraryListBox::PortalLibraryContentChanged});
  libraryListBoxes().append(listBox);
}

QList<QPointer<SpotLibraryListBox>> SpotLibraryListBox::GetListBoxes(const SpotLibraryListBox* except) {
  QList<QPointer<SpotLibraryListBox>>& entries = libraryListBoxes();
  QList<QPointer<SpotLibraryListBox>> live;
  for (qsizetype entry = entries.size() - 1; entry >= 0; --entry) {
    if (entries[entry].isNull() || entries[entry].data() == except) entries.removeAt(entry);
    else live.append(entries[entry]);
  }
  return live;
}

void SpotLibraryListBox::Deregister(const SpotLibraryListBox* listBox) { GetListBoxes(listBox); }

void SpotLibraryListBox::LibraryAdded() { LibraryCatalogChanged(); }

void SpotLibraryListBox::FileRenamed(const QString& oldFile, const QString& newFile) {
  if (oldFile.isEmpty() || newFile.isEmpty()) return;
  broadcast("FileRenamed", [&](SpotLibraryListBox& listBox) {
    for (int row = 0; row < listBox.count(); ++row) {
      if (SpotColorLibrary::SameFile(listBox.fileAt(row), oldFile)) listBox.item(row)->setData(FileRole, newFile);
    }
  });
}

void SpotLibraryListBox::LibraryCatalogChanged() {
  broadcast("LibraryCatalogChanged", [](SpotLibraryListBox& listBox) { listBox.listLIbraries({}); });
}

void SpotLibraryListBox::RefreshForWorkspaceSettings() {
  broadcast("RefreshForWorkspaceSettings", [](SpotLibraryListBox& listBox) { listBox.RefreshDisplayedColors(); });
}

bool SpotLibraryListBox::PortalLibraryIsSelected(const QString& libraryID) {
  if (libraryID.trimmed().isEmpty()) return false;
  try {
    for (const QPointer<SpotLibraryListBox>& listBox : GetListBoxes()) {
      if (listBox && listBox->showsPortalLibrary(libraryID)) return true;
    }
    return false;
  } catch (const std::exception& failure) {
    // The portal must then treat the library as in use.
    qWarning() << "SpotLibraryListBox: could not tell whether a list shows" << libraryID << "-" << failure.what();
    return true;
  }
}

void SpotLibraryListBox::SwitchPortalLibrary(const QString& libraryID, const QString& newFile) {
  if (libraryID.trimmed().isEmpty() || !isFile(newFile)) return;
  broadcast("SwitchPortalLibrary", [&](SpotLibraryListBox& listBox) {
    if (listBox.showsPortalLibrary(libraryID)) listBox.SwitchPortalLibrarySelection(newFile);
  });
}

void SpotLibraryListBox::PortalLibraryContentChanged(const QString& libraryID, const SpotColorLibrary* source) {
  if (libraryID.trimmed().isEmpty()) return;
  broadcast("PortalLibraryContentChanged", [&](SpotLibraryListBox& listBox) {
    // The list whose library made the change holds the new content already.
    if (listBox.showsPortalLibrary(libraryID) && listBox.CurrentLibrary.get() != source)
      listBox.ReloadPortalLibrarySelection();
  });
}

void SpotLibraryListBox::ReleasePortalLibrary(const QString& libraryID, bool tellPortal) {
  if (libraryID.trimmed().isEmpty()) return;
  broadcast("ReleasePortalLibrary", [&](SpotLibraryListBox& listBox) {
    if (listBox.showsPortalLibrary(libraryID)) listBox.ReleasePortalLibrarySelection(tellPortal);
  });
}

void SpotLibraryListBox::DropPortalLibraries() {
  const QStringList portalFiles = SpotColorLibrary::RegisteredPortalLibraries();
  const auto ofPortal = [&](const QString& file) {
    return std::any_of(portalFiles.begin(), portalFiles.end(),
                       [&](const QString& portalFile) { return SpotColorLibrary::SameFile(file, portalFile); });
  };
  broadcast("DropPortalLibraries", [&](SpotLibraryListBox& listBox) {
    if (listBox.CurrentLibrary && !listBox.CurrentLibrary->PortalLibraryID.trimmed().isEmpty())
      listBox.ReleasePortalLibrarySelection(false);
    listBox.withoutSelectionEvents([&] {
      for (int row = listBox.count() - 1; row >= 0; --row)
        if (ofPortal(listBox.fileAt(row))) delete listBox.takeItem(row);
    });
  });
}

void SpotLibraryListBox::LibraryNameChanged(const QString& oldName, const QString& newFile) {
  if (oldName.isEmpty() || !isFile(newFile)) return;
  broadcast("LibraryNameChanged", [&](SpotLibraryListBox& listBox) { listBox.ANameChanged(oldName, newFile); });
}

void SpotLibraryListBox::LibraryRemoved(const QString& libraryName) {
  broadcast("LibraryRemoved", [&](SpotLibraryListBox& listBox) { listBox.RemoveLibraryWIthName(libraryName); });
}

bool SpotLibraryListBox::showsPortalLibrary(const QString& libraryID) const {
  return CurrentLibrary && CurrentLibrary->PortalLibraryID.compare(libraryID.trimmed(), Qt::CaseInsensitive) == 0;
}

void SpotLibraryListBox::RefreshDisplayedColors() {
  if (CurrentLibrary) announceSelection();
  else viewport()->update();
}

void SpotLibraryListBox::ReloadPortalLibrarySelection() {
  if (!CurrentLibrary) return;
  const QString file = CurrentLibrary->file();
  if (!isFile(file)) return;
  CurrentLibrary->disconnect();
  CurrentLibrary = openLibrary(file);
  if (announceSelection()) tellPortalOfPick();
}

void SpotLibraryListBox::ReleasePortalLibrarySelection(bool tellPortal) {
  if (CurrentLibrary) CurrentLibrary->disconnect();
  CurrentLibrary.reset();
  withoutSelectionEvents([this] { clearSelection(); });
  if (announceSelection() && tellPortal) tellPortalOfPick();
}

void SpotLibraryListBox::SwitchPortalLibrarySelection(const QString& newFile) {
  if (!CurrentLibrary || !isFile(newFile)) return;
  CurrentLibrary->disconnect();
  CurrentLibrary = openLibrary(newFile);
  if (!CurrentLibrary->Live()) {
    CurrentLibrary.reset();
    return;
  }
  if (QListWidgetItem* selected = item(selectedRow())) {
    selected->setData(FileRole, newFile);
    selected->setText(CurrentLibrary->DisplayName());
  }
  announceSelection();
}
