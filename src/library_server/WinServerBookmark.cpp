#include "library_server/WinServerBookmark.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "colour/T7NGUI.h"
#include "controls/ConfirmationKey.h"
#include "controls/LockingLayout.h"
#include "controls/MainGUIHook.h"
#include "controls/SimpleButton.h"
#include "controls/T7NExtensionsWindows.h"
#include "dialogs/T7NMessageBox.h"
#include "platform/CredentialStore.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "library_server/ServerBookmark.h"
#include "library_server/ServerBookmarkRows.h"
#include "texts/Translations.h"

namespace {

SimpleButton* makeButton(QWidget* parent, const QRect& where, const QString& caption, LockingLayout::Locks locks) {
  auto* button = new SimpleButton(parent);
  button->setGeometry(where);
  button->setCaption(caption);
  button->hasOutline = true;
  button->setFocusPolicy(Qt::NoFocus);
  LockingLayout::lock(button, locks);
  return button;
}

}  // namespace

WinServerBookmark::WinServerBookmark(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinMaxButtonsHint) {
  T7NGUI::ensureColorsLoaded();
  setWindowTitle(Translations::kServerBookmarks());
  resize(600, 400);
  setMinimumSize(600, 300);
  CreateControls();
  for (const auto& bookmark : std::as_const(ServerBookmark::bookmarks())) {
    bookmarks->addRow({bookmark->Nickname, bookmark->URL, bookmark->UserName, bookmark->Password});
    makeEditable(bookmarks->rowCount() - 1);
  }
}

void WinServerBookmark::CreateControls() {
  using L = LockingLayout;
  buttonAdd = makeButton(this, {20, 20, 100, 40}, Translations::kAdd(), L::LockTop | L::LockLeft);
  buttonDelete = makeButton(this, {480, 20, 100, 40}, Translations::kDelete(), L::LockTop | L::LockRight);
  buttonDelete->setEnabled(false);
  bookmarks = new ServerBookmarkRows(this);
  bookmarks->setGeometry(20, 72, 560, 256);
  bookmarks->setHeaderLabels(
      {Translations::kNickname(), Translations::kServerAddress(), Translations::KUSERNAME(), Translations::kPassword()});
  L::lock(bookmarks, L::LockAll);
  buttonCancel = makeButton(this, {20, 340, 150, 40}, Translations::kCancel(), L::LockBottom | L::LockLeft);
  buttonSave = makeButton(this, {430, 340, 150, 40}, Translations::kSave(), L::LockBottom | L::LockRight);
  buttonSave->isReversed = true;

  connect(buttonAdd, &SimpleButton::Pressed, this, &WinServerBookmark::buttonAdd_Pressed);
  connect(buttonDelete, &SimpleButton::Pressed, this, &WinServerBookmark::buttonDelete_Pressed);
  connect(buttonCancel, &SimpleButton::Pressed, this, &WinServerBookmark::buttonCancel_Pressed);
  connect(buttonSave, &SimpleButton::Pressed, this, &WinServerBookmark::buttonSave_Pressed);
  connect(bookmarks, &QTreeWidget::itemSelectionChanged, this, &WinServerBookmark::bookmarks_SelectionChanged);
  connect(bookmarks, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item, int column) {
    bookmarks_CellPressed(bookmarks->indexOfTopLevelItem(item), column);
  });
}

void WinServerBookmark::Edit() {
  ModalQuestions::ask({QStringLiteral("WinServerBookmark"),
                       Translations::kServerBookmarks(),
                       {},
                       {Translations::kCancel(), Translations::kSave()},
                       [] {
                         WinServerBookmark window;
                         return QVariant(window.exec());
                       }});
}

void WinServerBookmark::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  Event_Opening();
}

void WinServerBookmark::keyPressEvent(QKeyEvent* event) {
  if (isConfirmationKey(event) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    buttonSave->Press();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void WinServerBookmark::Event_Opening() {
  QPalette colours = palette();
  colours.setColor(QPalette::Window, T7NGUI::themeColor(T7NGUI::SmartWhite()));
  setPalette(colours);
  setAutoFillBackground(true);
  if (!parentWidget()) T7NExtensions::CenterMeOver(this, MainGUI::current());
  GA4::ScreenChanged(QStringLiteral("Server bookmark"), QStringLiteral("ServerBookmark"), this, {});
}

void WinServerBookmark::ClearEmpty() {
  mClearing = true;
  const QList<int> selected = bookmarks->selectedRowNumbers();
  for (int row = bookmarks->rowCount() - 1; row >= 0; --row) {
    if (selected == QList<int>{row}) continue;
    if (bookmarks->rowCells(row).join(QString()).trimmed().isEmpty()) delete bookmarks->takeTopLevelItem(row);
  }
  mClearing = false;
}

void WinServerBookmark::makeEditable(int row) {
  if (QTreeWidgetItem* item = bookmarks->topLevelItem(row)) item->setFlags(item->flags() | Qt::ItemIsEditable);
}

void WinServerBookmark::bookmarks_SelectionChanged() {
  if (mClearing) return;
  buttonDelete->setEnabled(!bookmarks->selectedItems().isEmpty());
  ClearEmpty();
}

void WinServerBookmark::bookmarks_CellPressed(int row, int column) {
  if (row >= 0 && row < bookmarks->rowCount()) bookmarks->editCell(row, column);
}

void WinServerBookmark::buttonAdd_Pressed() {
  bookmarks->finishEditing();
  ClearEmpty();
  bookmarks->addRow({QString(), QString(), QString(), QString()});
  const int row = bookmarks->rowCount() - 1;
  makeEditable(row);
  bookmarks->selectOnly(row);
  bookmarks->editCell(row, 0);
}

void WinServerBookmark::buttonDelete_Pressed() {
  bookmarks->finishEditing();
  const QList<int> selected = bookmarks->selectedRowNumbers();
  mClearing = true;
  for (auto row = selected.crbegin(); row != selected.crend(); ++row) delete bookmarks->takeTopLevelItem(*row);
  mClearing = false;
  bookmarks_SelectionChanged();
}

void WinServerBookmark::buttonSave_Pressed() {
  bookmarks->finishEditing();
  ClearEmpty();
  QList<std::shared_ptr<ServerBookmark>> saved;
  for (int row = 0; row < bookmarks->rowCount(); ++row) {
    const QStringList cells = bookmarks->rowCells(row);
    saved << std::make_shared<ServerBookmark>(cells[0], cells[1], cells[2], cells[3]);
    bookmarks->selectOnly(row);
    if (!saved.last()->Valid()) {
      T7NMessageBox::ShowPlain(Translations::kBookmarkConstructionMessage());
      return;
    }
  }
  const QStringList keptKeys = ServerBookmark::CredentialKeys(saved);
  for (const QString& key : ServerBookmark::CredentialKeys(ServerBookmark::bookmarks())) {
    if (!keptKeys.contains(key)) Credentials::store().remove(key);
  }
  ServerBookmark::bookmarks().clear();
  ServerBookmark::bookmarks().append(saved);
  ServerBookmark::Sync();
  accept();
}

void WinServerBookmark::buttonCancel_Pressed() { reject(); }
