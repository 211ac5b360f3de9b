#include "colour_views/PanelMessage.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "preferences/Preferences.h"

namespace {

// Waits on the hidden panel for its next showing, then tells the message once.
class WaitingMessage : public QObject {
public:
  WaitingMessage(QWidget* panel, const QString& title, const QString& message)
      : QObject(panel), mTitle(title), mMessage(message) {
    panel->installEventFilter(this);
  }
  bool same(const QString& title, const QString& message) const { return title == mTitle && message == mMessage; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      watched->removeEventFilter(this);
      // After the showing has finished, so that the box opens over the panel on screen.
      QTimer::singleShot(0, watched, [title = mTitle, message = mMessage] { T7NApp::T7NMessageBox(title, message); });
      deleteLater();
    }
    return false;
  }

private:
  QString mTitle;
  QString mMessage;
};

}  // namespace

void ShowPanelMessage(QWidget* panel, const QString& title, const QString& message) {
  if (!panel || panel->isVisible()) {
    T7NApp::T7NMessageBox(title, message);
    return;
  }
  for (const QObject* child : panel->children()) {
    const auto* waiting = dynamic_cast<const WaitingMessage*>(child);
    if (waiting && waiting->same(title, message)) return;
  }
  new WaitingMessage(panel, title, message);
}
