/*
 * Renders the density legend and the help window that contains it into images and compares single
 * pixels with expected colours. It also drives the help window through clicks and keys to see when
 * it is destroyed, and checks two drawing helpers on bare images. The pictures used by the help
 * window sit in a static list shared by its instances, so the test of that list empties it before
 * creating a window.
 */
#include <QLabel>
#include <QPointer>

#include "controls/Canvas.h"
#include "controls/GraphicsEffects.h"
#include "controls/MainGUIHook.h"
#include "graphs/DensityDEHelp.h"
#include "graphs/densityDELegend.h"
#include "support/ControlsTestSupport.h"

namespace {

class DensityHelpTest : public ControlsTest {
protected:
  static QColor textColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
  // Grey is neither the black nor the white the tests look for, so a spot the widget leaves
  // unpainted cannot pass as either.
  static QImage rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::gray);
    widget.render(&image);
    return image;
  }
};

TEST_F(DensityHelpTest, LegendSamplesOnARoundedWhitePanelInBothAppearances) {
  for (const bool dark : {false, true}) {
    // Set before the legend is built, so construction and painting both happen under this
    // appearance. The expected colours are the same in both rounds.
    Appearance::setDarkModeOverride(dark);
    densityDELegend legend;
    showAndWait(legend);
    EXPECT_RGB(textColour(legend.Label1), rgb(1, 1, 1)) << dark;
    EXPECT_EQ(legend.Label3->text(), "Optimal density");
    const QImage image = rendered(legend);
    EXPECT_RGB(pixelAt(image, 0, 0), rgb(0, 0, 0)) << "corner outside the arc";
    EXPECT_RGB(pixelAt(image, 10, 50), rgb(255, 255, 255));
    // Canvas 3: a vertical pass line through its middle; canvas 4: a horizontal fail line.
    EXPECT_RGB(pixelAt(image, 358 + 15, 40), rgb(20, 142, 2));
    // Ten pixels left of the line the canvas is still white, so the sample is a thin line and not
    // a filled area.
    EXPECT_RGB(pixelAt(image, 358 + 5, 40), rgb(255, 255, 255));
    EXPECT_RGB(pixelAt(image, 560 + 5, 35 + 15), rgb(206, 0, 0));
    // Canvas 1: a cross, and a circle whose box starts 1 past the quarter point (left edge 8.5).
    EXPECT_RGB(pixelAt(image, 34 + 3, 35 + 15), rgb(0, 0, 0));
    // The pixel above lies on the left arm of the cross, this one on its upper arm.
    EXPECT_RGB(pixelAt(image, 34 + 15, 35 + 3), rgb(0, 0, 0));
    // Row 16 is just below the horizontal arm, so the dark pixel can only come from the circle's
    // edge. The curve is smoothed there, hence a limit instead of exact black.
    EXPECT_LT(pixelAt(image, 34 + 9, 35 + 16).red(), 128);
    EXPECT_RGB(pixelAt(image, 34 + 6, 35 + 16), rgb(255, 255, 255));
  }
}

TEST_F(DensityHelpTest, HelpWindowIsBlackWithWhiteTextsCentredOverTheMainWindow) {
  QWidget main;
  main.setGeometry(100, 80, 901, 800);
  MainGUI::setCurrent(&main);
  auto* help = new DensityDEHelp;
  // A QPointer turns null when its object is destroyed, which tells a discarded window from one
  // that is merely hidden.
  QPointer<DensityDEHelp> alive(help);
  showAndWait(*help);
  // The odd main width of 901 gives 133.5 here, so rounding to nearest would yield 134 and fail.
  EXPECT_EQ(help->x(), 133) << "450.5 + 100 - 417, truncated";
  EXPECT_EQ(help->y(), 80 + 400 - 360);
  EXPECT_RGB(textColour(help->Label5), rgb(255, 255, 255));
  EXPECT_RGB(textColour(help->Container11->Label2), rgb(1, 1, 1)) << "the legend keeps its captions";
  const QImage image = rendered(*help);
  EXPECT_RGB(pixelAt(image, 1, 300), rgb(255, 255, 255)) << "the white frame";
  EXPECT_RGB(pixelAt(image, 10, 300), rgb(0, 0, 0));

  // A click on the window closes and discards it.
  QTest::mouseClick(help, Qt::LeftButton, {}, QPoint(10, 300));
  QApplication::processEvents();
  // processEvents() may leave a deferred deletion queued, so it is delivered explicitly before the
  // pointer is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

// Escape closes the help as a click does; other keys leave it.
TEST_F(DensityHelpTest, EscapeClosesTheHelp) {
  auto* help = new DensityDEHelp;
  help->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<DensityDEHelp> alive(help);
  showAndWait(*help);
  // The ignored key has to come first, since Escape destroys the window.
  QTest::keyClick(help, Qt::Key_Space);
  EXPECT_TRUE(help->isVisible());
  QTest::keyClick(help, Qt::Key_Escape);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST_F(DensityHelpTest, PicturesAreScaledOnceForEveryHelpWindow) {
  DensityDEHelp::images.clear();
  DensityDEHelp first;
  first.Canvas1->grab();
  ASSERT_EQ(DensityDEHelp::images.size(), 3);
  EXPECT_EQ(DensityDEHelp::images[0].deviceIndependentSize(), QSizeF(250, 250));
  // A cache key changes when a picture is rebuilt or altered, so an equal key after the second
  // window has painted proves reuse.
  const qint64 built = DensityDEHelp::images[2].cacheKey();
  DensityDEHelp second;
  const QImage shown = second.Canvas3->grab().toImage();
  EXPECT_EQ(DensityDEHelp::images[2].cacheKey(), built);
  EXPECT_RGB(pixelAt(shown, 125, 5), rgb(254, 254, 254)) << "the picture's white panel";
}

TEST_F(DensityHelpTest, HaloAndMasks) {
  // A black line over grey gets a white glow beside it.
  QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(100, 100, 100));
  {
    QPainter painter(&image);
    GraphicsEffects::withHalo(painter, QRectF(10, 30, 40, 1), {}, [](QPainter& p) {
      p.setPen(QPen(Qt::black, 1));
      p.drawLine(QPointF(10, 30.5), QPointF(50, 30.5));
    });
  }
  // A pen of width 1 centred on y 30.5 covers exactly row 30, so the black is unmixed.
  EXPECT_RGB(pixelAt(image, 30, 30), rgb(0, 0, 0));
  EXPECT_GT(pixelAt(image, 30, 32).red(), 110);
  EXPECT_EQ(pixelAt(image, 30, 50).red(), 100) << "the halo fades out";

  QImage picture(20, 20, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::red);
  QPainterPath kept;
  kept.addRect(0, 0, 10, 20);
  // Inside the path opaque red is scaled to alpha 255 * 75 / 255 = 75; outside it alpha drops to
  // 0.
  GraphicsEffects::keepOnly(picture, kept, 75 / 255.0);
  EXPECT_EQ(picture.pixelColor(5, 10).alpha(), 75);
  EXPECT_EQ(picture.pixelColor(15, 10).alpha(), 0);
}

}  // namespace
