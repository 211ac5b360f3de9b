/*
 * Moves and stretches locked controls when their parent is resized. The first lock() in a parent
 * creates one layout as its direct child, which filters the parent's events and is deleted with
 * it. Each resize drops stale entries, then places the rest from their stored distances.
 */
#include "controls/LockingLayout.h"

#include <QEvent>
#include <QResizeEvent>

LockingLayout::LockingLayout(QWidget* parent) : QObject(parent) { parent->installEventFilter(this); }

void LockingLayout::lock(QWidget* control, Locks locks) {
  QWidget* parent = control->parentWidget();
  Q_ASSERT(parent);
  auto* layout = parent->findChild<LockingLayout*>(QString(), Qt::FindDirectChildrenOnly);
  if (!layout) layout = new LockingLayout(parent);

  layout->mEntries.removeIf([control](const Entry& entry) { return entry.control == control; });
  const QRect geometry = control->geometry();
  layout->mEntries.append({control, locks, parent->width() - geometry.x() - geometry.width(),
                           parent->height() - geometry.y() - geometry.height()});
}

bool LockingLayout::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    // A control moved to another parent follows that parent's locks, no longer these.
    mEntries.removeIf([this](const Entry& entry) {
      // A deleted control reads as null here and must go before place(), which uses the pointer
      // unchecked.
      return entry.control.isNull() || entry.control->parentWidget() != parent();
    });
    for (const Entry& entry : std::as_const(mEntries)) place(entry, size);
  }
  return QObject::eventFilter(watched, event);
}

// A control at x = 300, 80 wide in a parent of 400, has right = 20. At 500 it moves to x = 400 if
// locked right alone, or grows to 180 if locked left as well.
void LockingLayout::place(const Entry& entry, const QSize& parentSize) const {
  QRect geometry = entry.control->geometry();
  int x = geometry.x(), y = geometry.y(), width = geometry.width(), height = geometry.height();
  if (entry.locks & LockRight) {
    if (entry.locks & LockLeft) width = qMax(0, parentSize.width() - entry.right - x);
    else x = parentSize.width() - entry.right - width;
  }
  if (entry.locks & LockBottom) {
    if (entry.locks & LockTop) height = qMax(0, parentSize.height() - entry.bottom - y);
    else y = parentSize.height() - entry.bottom - height;
  }
  entry.control->setGeometry(x, y, width, height);
}
