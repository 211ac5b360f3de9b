#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The one resizing rule of every window and container: a control keeps its distance to each
// edge of its parent that it is locked to. Locked left and right (or top and bottom) it stretches
// with the parent; locked right (bottom) alone it moves with that edge; locked to neither edge of
// a direction it stays where it was placed. Distances are taken from the geometry at the moment
// of locking, so CreateControls places a control at its designed position and then locks it.
class LockingLayout : public QObject {
  Q_OBJECT
public:
  enum Lock { LockLeft = 1, LockTop = 2, LockRight = 4, LockBottom = 8, LockAll = 15 };
  Q_DECLARE_FLAGS(Locks, Lock)

  // Locks a control that has a parent; locking it again replaces its earlier locks.
  static void lock(QWidget* control, Locks locks);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Entry {
    QPointer<QWidget> control;
    Locks locks;
    int right = 0;   // distance from the control's right edge to the parent's
    int bottom = 0;  // distance from the control's bottom edge to the parent's
  };

  explicit LockingLayout(QWidget* parent);
  void place(const Entry& entry, const QSize& parentSize) const;

  QList<Entry> mEntries;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LockingLayout::Locks)
