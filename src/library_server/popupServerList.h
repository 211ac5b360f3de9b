#pragma once

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <memory>

class ServerBookmark;

// The pop-up menu from which the user picks a saved colour-library server: one row per server
// bookmark, a separator, and "Edit" (or "New" while there are none), which opens the bookmark
// editor. It is a command menu, not a selector: after every choice it shows no choice again.
//
// Every live menu is listed in one registry, so that what the editor saves shows at once in all
// of them. A menu joins the registry whenever it is shown, once, and leaves it when destroyed.
class popupServerList : public QComboBox {
  Q_OBJECT
public:
  explicit popupServerList(QWidget* parent = nullptr);
  ~popupServerList() override;

  // Rebuilds the rows from the shared bookmark list and clears the choice.
  void UpdateList();

  // Rebuilds every live menu.
  static void ServersUpdated();
  // Drops the registry's entries of menus that no longer exist.
  static void ClearOut();
  static QList<QPointer<popupServerList>>& Popups();

signals:
  // The bookmark of the shared list that the user chose (the object itself, not a copy).
  void ServerSelected(const std::shared_ptr<ServerBookmark>& bookmark);

protected:
  void showEvent(QShowEvent* event) override;

private:
  void Opening();
  void Closing();
  void SelectionChanged(int row);

  QList<std::shared_ptr<ServerBookmark>> mRowTags;  // the bookmark of each bookmark row
};
