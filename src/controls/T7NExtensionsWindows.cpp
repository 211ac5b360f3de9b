/*
 * Places top-level windows, cleans their titles and ties them to an owner. The placing functions
 * work from the window's current size, so it should have its final size before it is centred.
 */
#include "controls/T7NExtensionsWindows.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "controls/MainGUIHook.h"

namespace T7NExtensions {

namespace {

QWidget* frontmostVisibleWindow(const QWidget* except) {
  // Leaving out `except` keeps a window from being centred over itself.
  if (QWidget* active = QApplication::activeWindow(); active && active != except && active->isVisible()) return active;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != except && window->isVisible()) return window;
  return nullptr;
}

}  // namespace

void CenterMeOver(QWidget* window, QWidget* over) {
  if (!window) return;
  if (!over) over = frontmostVisibleWindow(window);
  if (!over) return;
  const QRect frame = over->geometry();
  // An `over` at left 100 and 800 wide puts a window 300 wide at 100 + 400 - 150 = 350.
  window->move(int(frame.left() + frame.width() / 2.0 - window->width() / 2.0),
               int(frame.top() + frame.height() / 2.0 - window->height() / 2.0));
}

void CenterMeIn(QWidget* window, const QRect& area) {
  window->move(int(area.left() + (area.width() - window->width()) / 2.0),
               int(area.top() + (area.height() - window->height()) / 2.0));
}

void FitWithin(QWidget* window, const QRect& area) {
  const QRect frame = window->frameGeometry(), inner = window->geometry();
  const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                         frame.bottom() - inner.bottom());
  const QSize room = area.size().shrunkBy(margins);
  // Past this check the framed window fits the area, so the upper limits given to qBound below are
  // not under the lower ones. An area of 800 by 600 with margins of 8, 30, 8 and 8 leaves room for
  // 784 by 562.
  if (window->minimumWidth() > room.width() || window->minimumHeight() > room.height()) return;
  window->resize(window->size().boundedTo(room));
  const QSize outer = window->size().grownBy(margins);
  // A top-level window's position is that of its frame.
  window->move(qBound(area.left(), frame.left(), area.left() + area.width() - outer.width()),
               qBound(area.top(), frame.top(), area.top() + area.height() - outer.height()));
}

QString WindowTitle(const QString& text) {
  QString line = text;
  // simplified() joins whitespace only; other control characters would stay in the title, so they
  // become spaces first.
  for (QChar& each : line)
    if (each.category() == QChar::Other_Control || each.category() == QChar::Separator_Line ||
        each.category() == QChar::Separator_Paragraph)
      each = QLatin1Char(' ');
  line = line.simplified();
  return line.isEmpty() ? QGuiApplication::applicationDisplayName() : line;
}

QWidget* ModalOwner() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
  return MainGUI::current();
}

void BelongTo(QWidget* window, QWidget* owner) {
  // The last test keeps a window from becoming its own transient parent.
  if (!window || !owner || !window->isWindow() || owner->window() == window) return;
  QWindow* ownerHandle = owner->window()->windowHandle();
  if (!ownerHandle) return;
  // windowHandle() can be null until the native window exists; winId() creates it, so this call
  // must come before the next line.
  window->winId();  // the platform window that carries the relation
  window->windowHandle()->setTransientParent(ownerHandle);
}

}  // namespace T7NExtensions
