/*
 * Builds a fixed-size help window whose life follows its activation. The constructor lays out
 * labels, legend and canvases; showing the window or activating it runs activated(), which centres
 * it and turns it black with white texts, and losing the activation closes it. The pictures are
 * held in a static list that the first canvas paint fills, so later windows reuse them.
 */
#include "graphs/DensityDEHelp.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "colour/T7NGUI.h"
#include "controls/Canvas.h"
#include "controls/Graphics.h"
#include "controls/MainGUIHook.h"
#include "controls/T7NExtensionsWindows.h"
#include "graphs/densityDELegend.h"
#include "graphs/GraphPictures.h"
#include "platform/Fonts.h"
#include "texts/Translations.h"

QList<QImage> DensityDEHelp::images;

DensityDEHelp::DensityDEHelp() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  T7NGUI::ensureColorsLoaded();
  // Closing deletes the window, so it has to be created with new, and a pointer kept to it dangles
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  // No focus is taken by clicking or tabbing; with no focus widget inside, Qt sends keys to the
  // active window itself, which is how Escape arrives.
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(834, 720);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(255, 255, 255));
  setPalette(palette);
  CreateControls();
}

void DensityDEHelp::CreateControls() {
  const auto label = [&](const QRect& at, const QString& text, const QString& face, double size,
                         Qt::Alignment alignment, bool multiLine) {
    auto* caption = new QLabel(text, this);
    caption->setGeometry(at);
    caption->setFont(Fonts::font(face, size));
    caption->setAlignment(alignment);
    caption->setWordWrap(multiLine);
    setTextColor(caption, QColor(0, 0, 0));
    return caption;
  };
  // The index ties a canvas to its place in `images`, so the order in buildImages must match the
  // captions below: 0 in spec, 1 possible, 2 not possible.
  const auto picture = [&](int left, int index) {
    auto* canvas = new Canvas(this);
    canvas->setGeometry(left, 194, 250, 250);
    canvas->Paint = [this, index](QPainter& painter) {
      // Built here rather than in the constructor; if the build yields nothing the list stays
      // empty, the canvas stays blank and the next paint tries again.
      if (images.isEmpty()) buildImages();
      if (index < images.size()) painter.drawImage(QPointF(0, 0), images[index]);
    };
    return canvas;
  };
  const QString bold = QStringLiteral("Arial Bold");
  const QString plain = QStringLiteral("Arial");
  const Qt::Alignment heading = Qt::AlignHCenter | Qt::AlignTop;
  const Qt::Alignment paragraph = Qt::AlignLeft | Qt::AlignTop;
  Label1 = label({0, 0, 834, 45}, Translations::kInkDensityLegend(), bold, 24, Qt::AlignCenter, false);
  Container11 = new densityDELegend(this);
  Container11->move(20, 57);
  Canvas1 = picture(20, 0);
  Canvas2 = picture(282, 1);
  Canvas3 = picture(544, 2);
  Label3 = label({20, 445, 250, 58}, Translations::kInSpec(), bold, 18, heading, true);
  Label2 = label({282, 445, 250, 58}, Translations::kInSpecIsPossible(), bold, 18, heading, true);
  Label4 = label({544, 445, 250, 58}, Translations::kInSpecIsNotPossible(), bold, 18, heading, true);
  Label5 = label({20, 506, 250, 194}, Translations::kInSpecDescription(), plain, 14, paragraph, true);
  Label6 = label({282, 506, 250, 194}, Translations::kInSpecPossibleDescription(), plain, 14, paragraph, true);
  Label7 = label({544, 506, 250, 194}, Translations::kInSpecNotPossibleDescription(), plain, 14, paragraph, true);
}

void DensityDEHelp::buildImages() {
  images.clear();
  const QImage reference = GraphPictures::fullSize(densitydepass());
  if (reference.isNull()) return;
  // The first picture sets the scale for all three, which are drawn to the same size. A 500 by 400
  // picture in a 250 by 250 canvas gives min(0.5, 0.625) = 0.5, hence 250 by 200, stored as 500 by
  // 400 pixels at a device ratio of 2.
  const double scale = std::min(double(Canvas1->width()) / reference.width(),
                                double(Canvas1->height()) / reference.height());
  const double scaledWidth = reference.width() * scale, scaledHeight = reference.height() * scale;
  const double ratio = Canvas1->devicePixelRatioF();
  for (const QIcon& source : {densitydepass(), densitydecorrect(), densitydereject()}) {
    QImage scaled(QSize(int(scaledWidth), int(scaledHeight)) * ratio, QImage::Format_ARGB32_Premultiplied);
    scaled.setDevicePixelRatio(ratio);
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QImage whole = GraphPictures::fullSize(source);
    // A picture that cannot be read still adds a transparent image, so the ones after it keep
    // their index.
    if (!whole.isNull()) painter.drawImage(QRectF(0, 0, scaledWidth, scaledHeight), whole);
    // Painting ends before the image is appended, as copying a QImage with an active painter makes
    // a deep copy.
    painter.end();
    images << scaled;
  }
}

void DensityDEHelp::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!mOpened) {
    mOpened = true;
    runHandler("DensityDEHelp opening", [&] {
      for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        setTextColor(label, T7NGUI::themeColor(T7NGUI::allWhite()));
    });
  }
  // Called directly as well, so the position and colours are set without waiting for an activation
  // change.
  activated();
  // A window manager gives the new window the keyboard; without one it asks, so that Escape
  // reaches it.
  activateWindow();
}

void DensityDEHelp::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    // The visibility test below keeps a deactivation that arrives while the window is already
    // hidden from closing it again.
    activated();
  } else if (isVisible()) {
    close();  // a click elsewhere, or another application, ends the help
  }
}

void DensityDEHelp::activated() {
  runHandler("DensityDEHelp activation", [&] {
    // Centred over the main window on every activation, as it may have moved meanwhile.
    if (QWidget* main = MainGUI::current()) T7NExtensions::CenterMeOver(this, main);
    // Only direct children are recoloured; labels nested inside the legend are left to it.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) setTextColor(label, QColor(255, 255, 255));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0));
    setPalette(palette);
  });
}

void DensityDEHelp::mousePressEvent(QMouseEvent* event) { event->accept(); }

// Closing waits for the release, so that the end of the click does not fall on whatever lies
// beneath. Qt defers the deletion, so the object still exists while this handler returns.
void DensityDEHelp::mouseReleaseEvent(QMouseEvent*) { close(); }

// Escape ends a view: the help has no frame and no close button to click.
void DensityDEHelp::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape)
    close();
  else
    QWidget::keyPressEvent(event);
}

// The black ground is already filled from the palette by autoFillBackground, so only the white
// outline is drawn here.
void DensityDEHelp::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  runHandler("DensityDEHelp paint", [&] {
    Graphics g(painter);
    g.setColor(QColor(255, 255, 255));
    g.setPenSize(3);
    g.drawRect(0, 0, width(), height());
  });
}
