#pragma once

#include <QDialog>

class ServerBookmarkRows;
class SimpleButton;

// The window in which the user adds, changes, reorders and deletes the server bookmarks, one row
// each, edited in place. Nothing reaches the shared list, the bookmark file or the credential
// store until Save; Cancel or closing the window forgets every change.
class WinServerBookmark : public QDialog {
  Q_OBJECT
public:
  // The rows are those of the shared bookmark list, in its order.
  explicit WinServerBookmark(QWidget* parent = nullptr);

  // Shows the editor modally through ModalQuestions (kind "WinServerBookmark") and returns when
  // it has closed; the shared list then holds whatever was saved.
  static void Edit();

  // Removes the rows whose cells are all blank, except the one row selected alone.
  void ClearEmpty();
  // Makes every cell of the row editable in place; nothing for a row that is not there.
  void makeEditable(int row);

  SimpleButton* buttonAdd = nullptr;
  SimpleButton* buttonDelete = nullptr;
  ServerBookmarkRows* bookmarks = nullptr;
  SimpleButton* buttonCancel = nullptr;
  SimpleButton* buttonSave = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  // Return saves as Save does; a cell being edited takes its own Return, which ends the edit.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void CreateControls();
  void Event_Opening();
  void bookmarks_SelectionChanged();
  void bookmarks_CellPressed(int row, int column);
  void buttonAdd_Pressed();
  void buttonDelete_Pressed();
  void buttonSave_Pressed();
  void buttonCancel_Pressed();

  bool mOpened = false;
  bool mClearing = false;  // removing rows changes the selection, which would clear again
};
