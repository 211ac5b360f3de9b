#pragma once

#include <QGraphicsView>
#include <QPointer>

class QGraphicsProxyWidget;

// Shows a window's content, laid out for its design size, drawn smaller by one factor, so that
// the whole of it is in view on a screen smaller than the design. Qt's own scale factor below 1
// draws widgets only in part, so the content is drawn through a graphics scene instead, where one
// transform scales its drawing and its input alike. Menus and lists that pop up from the content
// are drawn in the scene at the same scale; windows it opens (dialogs, message boxes, choosers)
// stay windows of their own, at their full size and with their title bars.
// The content never gets smaller than its minimum size: a window too small to hold it at the
// factor scrolls it instead. A larger window gives it the room, up to its maximum size.
class ScaledContentView : public QGraphicsView {
  Q_OBJECT
public:
  ScaledContentView(QWidget* content, double scale, QWidget* parent = nullptr);

  QWidget* widget() const { return mContent; }
  // Where a point of a widget shows on the screen, through the scene where the widget is drawn in
  // one (Qt's own mapping of a widget in a scene is a few pixels off).
  static QPoint mapToGlobal(const QWidget& widget, const QPoint& point);
  double scale() const { return mScale; }
  // The content's minimum size at the factor.
  QSize scaledMinimum() const;
  QSize sizeHint() const override;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void fitContent();

  QPointer<QWidget> mContent;
  QGraphicsProxyWidget* mProxy = nullptr;
  double mScale;
};
