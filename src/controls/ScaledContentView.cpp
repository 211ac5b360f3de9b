#include "controls/ScaledContentView.h"

#include <QApplication>
#include <QChildEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <cmath>

namespace {

// A window opened from inside a scene would be drawn into the scene too, without a title bar or
// a place of its own; a popup is meant to be drawn there, beside the control it belongs to.
class WindowsLeaveTheScene : public QObject {
public:
  static void install() {
    static WindowsLeaveTheScene* filter = nullptr;
    if (filter || !qApp) return;
    filter = new WindowsLeaveTheScene(qApp);
    qApp->installEventFilter(filter);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Sent as a window is given a parent in the scene, before Qt would take it in.
    if (event->type() != QEvent::ChildAdded || !watched->isWidgetType()) return false;
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType() && isOwnWindow(static_cast<QWidget*>(child)) && insideScene(static_cast<QWidget*>(watched)))
      // Only Qt reads this flag, not the window system, so the window need not be made again.
      static_cast<QWidget*>(child)->overrideWindowFlags(static_cast<QWidget*>(child)->windowFlags() |
                                                        Qt::BypassGraphicsProxyWidget);
    return false;
  }

private:
  using QObject::QObject;

  static bool insideScene(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
      if (widget->graphicsProxyWidget()) return true;
    return false;
  }

  // A window of its own that is not a popup.
  static bool isOwnWindow(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip;
  }
};

}  // namespace

ScaledContentView::ScaledContentView(QWidget* content, double scale, QWidget* parent)
    : QGraphicsView(parent), mContent(content), mScale(scale) {
  WindowsLeaveTheScene::install();
  setFrameShape(QFrame::NoFrame);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Text and pictures drawn at a fraction of their size stay smooth.
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  setScene(new QGraphicsScene(this));
  setTransform(QTransform::fromScale(mScale, mScale));
}

void ScaledContentView::showEvent(QShowEvent* event) {
  // Taken into the scene as the view first shows, not before: the scene shows the content at
  // once, and a control made inside a shown widget would stay hidden.
  if (!mProxy && mContent) {
    mProxy = scene()->addWidget(mContent);
    fitContent();
  }
  QGraphicsView::showEvent(event);
}

QPoint ScaledContentView::mapToGlobal(const QWidget& widget, const QPoint& point) {
  const QWidget* top = widget.window();
  const QGraphicsProxyWidget* proxy = top->graphicsProxyWidget();
  const QList<QGraphicsView*> views = proxy && proxy->scene() ? proxy->scene()->views() : QList<QGraphicsView*>();
  if (views.isEmpty()) return widget.mapToGlobal(point);
  const QPointF inScene = proxy->mapToScene(QPointF(widget.mapTo(top, point)));
  return views.first()->viewport()->mapToGlobal(views.first()->mapFromScene(inScene));
}

QSize ScaledContentView::scaledMinimum() const {
  const QSize minimum = mContent ? mContent->minimumSize() : QSize();
  return QSize(int(std::ceil(minimum.width() * mScale)), int(std::ceil(minimum.height() * mScale)));
}

QSize ScaledContentView::sizeHint() const { return scaledMinimum(); }

void ScaledContentView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  fitContent();
}

void ScaledContentView::fitContent() {
  if (!mContent || !mProxy) return;
  // Beyond its smallest size, the content takes the room the viewport gives beyond the scaled
  // smallest size, floored so that it never reaches past it. Measured from the scaled smallest
  // size, which is rounded up to whole pixels, a window of just that size holds the content at
  // its smallest size and not a pixel wider.
  const QSize minimum = mContent->minimumSize();
  const QSize beyond = (viewport()->size() - scaledMinimum()).expandedTo(QSize(0, 0));
  const QSize room = minimum + QSize(int(beyond.width() / mScale), int(beyond.height() / mScale));
  const QSize size = room.boundedTo(mContent->maximumSize());
  mProxy->resize(size);
  setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
}
