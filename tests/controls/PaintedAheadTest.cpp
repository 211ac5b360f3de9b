// A control drawn ahead on a helper thread must leave in its window the very pixels its own
// paint leaves, and never show what it showed before a change.
#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <cmath>

#include "controls/PaintedAhead.h"
#include "controls/RoundRectangle.h"
#include "support/ControlsTestSupport.h"

namespace {

// Text, an anti-aliased outline and a see-through fill over the ground, in a colour of its own.
class Drawn : public QWidget {
public:
  explicit Drawn(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
  }

  QColor ink = QColor(20, 60, 140);
  bool declines = false;            // the drawing leaves the paint to the GUI thread
  std::atomic<bool> drawnElsewhere = false;
  QSemaphore drawnAhead;  // released by each drawing ahead once it has drawn

  void paintAhead(const QImage& window, const QColor& ground) {
    mAhead.start(window, ground, [this](QPainter& painter) {
      if (declines) return false;
      drawnElsewhere = QThread::currentThread() != thread();
      draw(painter);
      drawnAhead.release();
      return true;
    });
  }
  void forgetAhead() { mAhead.forget(); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (!mAhead.lay(painter)) draw(painter);
  }

private:
  void draw(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 2.5));
    painter.drawEllipse(QRectF(4.3, 3.7, width() - 9.1, height() - 8.4));
    painter.fillRect(QRectF(10.5, 12.25, 40, 17), QColor(200, 30, 90, 110));
    painter.drawText(QPointF(12.4, 28.6), QStringLiteral("Ahead 1.25"));  // the painter's font: the control's
    // Qt's thin anti-aliased lines come out as the window draws them only where it draws them.
    QPainterPath wave(QPointF(5, 40.3));
    for (int i = 1; i <= 30; ++i) wave.lineTo(5 + i * 4.1, 40.3 + 9 * std::sin(i * 0.4));
    painter.setPen(QPen(ink, 1));
    painter.drawPath(wave);
  }
  PaintedAhead mAhead{*this};
};

// A window that starts its control's paint when it is about to paint, as owners do.
class Owner : public QWidget {
public:
  Owner() {
    frame = new RoundRectangle(this);
    frame->FillColor = std::make_shared<T7NGUI::ColorGroup>(QColor(236, 240, 232), QColor(44, 48, 52));
    // Far from the window's corner, as the graphs of a tool stand.
    frame->setGeometry(700, 150, 180, 90);
    control = new Drawn(frame);
    control->setGeometry(20, 15, 130, 60);
    resize(900, 260);
  }
  RoundRectangle* frame;
  Drawn* control;
  bool paintsAhead = true;

  // Changes nothing, and lets the window paint as it does when the event loop gets to it.
  void paintNow() {
    control->update();
    QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
  }

protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest && paintsAhead) {
      const QImage* window = PaintedAhead::windowPicture(backingStore()->paintDevice());
      const auto ground = frame->plainFillUnder(*control);
      if (window && ground) control->paintAhead(*window, *ground);
    }
    return QWidget::event(event);
  }
};

class PaintedAheadTest : public ControlsTest {
protected:
  // What the window's last paint left, and what painting it afresh shows, alike in format.
  static QImage windowPixels(QWidget& window) {
    return static_cast<QImage*>(window.backingStore()->paintDevice())->convertToFormat(QImage::Format_RGB32);
  }
  static QImage paintedAfresh(QWidget& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(PaintedAheadTest, AControlDrawnAheadLeavesWhatItsOwnPaintLeaves) {
  for (const bool dark : {false, true}) {
    for (const bool declines : {false, true}) {
      SCOPED_TRACE(testing::Message() << (dark ? "dark" : "light") << (declines ? ", declined" : ""));
      Appearance::setDarkModeOverride(dark);
      Owner owner;
      owner.control->declines = declines;
      showAndWait(owner);
      owner.control->ink = QColor(150, 20, 20);
      owner.paintNow();
      EXPECT_EQ(owner.control->drawnElsewhere, !declines);
      const QImage ahead = windowPixels(owner);
      EXPECT_EQ(ahead, paintedAfresh(owner));
      owner.paintsAhead = false;
      owner.control->repaint();
      EXPECT_EQ(windowPixels(owner), ahead);
    }
  }
}

TEST_F(PaintedAheadTest, OnlyAControlOnOneOpaqueColourIsDrawnAhead) {
  const auto seeThrough = std::make_shared<T7NGUI::ColorGroup>(QColor(236, 240, 232, 200));
  const struct {
    const char* what;
    std::function<void(Owner&)> change;
  } cases[] = {
      {"a see-through fill", [&](Owner& o) { o.frame->FillColor = seeThrough; }},
      {"over the frame's rounded corner", [](Owner& o) { o.control->move(0, 0); }},
      {"under a control before it",
       [](Owner& o) {
         (new QWidget(o.frame))->setGeometry(30, 30, 10, 10);
         o.control->raise();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Owner changed;
    c.change(changed);
    EXPECT_FALSE(changed.frame->plainFillUnder(*changed.control));
  }
  Owner owner;
  EXPECT_EQ(owner.frame->plainFillUnder(*owner.control), QColor(236, 240, 232));
}

// A drawing started and not laid in that paint (a control the window did not repaint) must not
// be laid after the control changed: an event to it, or its owner, drops it.
TEST_F(PaintedAheadTest, AChangeAfterTheStartIsShown) {
  Owner owner;
  owner.paintsAhead = false;
  showAndWait(owner);
  const struct {
    const char* what;
    std::function<void(Drawn&)> change;
  } cases[] = {
      {"resized", [](Drawn& d) { d.resize(120, 50); }},
      {"its owner's change",
       [](Drawn& d) {
         d.forgetAhead();
         d.ink = Qt::darkGreen;
       }},
      {"a palette change",
       [](Drawn& d) {
         d.setPalette(QPalette(Qt::yellow));
         d.ink = Qt::darkCyan;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // As owners do, taken afresh for each paint: the window may replace its picture.
    const QImage* window = PaintedAhead::windowPicture(owner.backingStore()->paintDevice());
    ASSERT_TRUE(window);
    owner.control->paintAhead(*window, *owner.frame->plainFillUnder(*owner.control));
    owner.control->drawnAhead.acquire();  // what the change then makes stale is drawn already
    c.change(*owner.control);
    owner.control->repaint();
    EXPECT_EQ(windowPixels(owner), paintedAfresh(owner));
  }
}

// A control so far from the window's corner that no picture reaches it paints itself.
TEST_F(PaintedAheadTest, AControlNoPictureCanReachPaintsItself) {
  Owner owner;
  owner.paintsAhead = false;
  showAndWait(owner);
  owner.control->move(600'000'000, 0);
  const QImage* window = PaintedAhead::windowPicture(owner.backingStore()->paintDevice());
  ASSERT_TRUE(window);
  owner.control->paintAhead(*window, QColor(236, 240, 232));
  owner.control->forgetAhead();  // waits for a drawing under way
  EXPECT_EQ(owner.control->drawnAhead.available(), 0);
}

}  // namespace
