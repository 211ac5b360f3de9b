/*
 * Paints a button in one of two styles, chosen at each paint by hasRadioButton, and turns a left
 * press and release within it into Tapped. A click changes no state shown here; the setters store
 * a value and ask for a repaint. Default colours come from initialize, which the first show or
 * paint runs if the owner has not.
 */
#include "controls/CanvasButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/Graphics.h"
#include "controls/TextContrast.h"
#include "platform/Fonts.h"

CanvasButton::CanvasButton(QWidget* parent) : QWidget(parent) { T7NGUI::ensureColorsLoaded(); }

void CanvasButton::setTitle(const QString& title) {
  mTitle = title;
  update();
}

void CanvasButton::setSelected(bool selected) {
  mSelected = selected;
  update();
}

void CanvasButton::setTopline(bool topline) {
  mtopline = topline;
  update();
}

void CanvasButton::setBadge(const QImage& badge) {
  mBadge = badge;
  update();
}

// Overwrites the four colours, selectedBold and Alignment, so values written to them earlier are
// lost. An owner sets them in answer to Opening, or after calling this itself. Font, margin, bold
// and stroke are left as they are.
void CanvasButton::initialize() {
  if (initialized) return;
  ButtonFillColor = T7NGUI::SmartWhite();
  selectedBackgroundColor = T7NGUI::smartGray();
  SelectedColor = T7NGUI::SmartBlack();
  selectedBold = false;
  Alignment = Left;
  TextColor = T7NGUI::SmartBlack();
  initialized = true;
}

void CanvasButton::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Kept apart from initialized, so Opening is still raised when initialize ran earlier by hand or
  // from a paint.
  if (mOpened) return;
  mOpened = true;
  initialize();
  emit Opening();
}

// Only a press strictly inside claims the click; a press on the edge is left to the parent.
void CanvasButton::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  mPressClaimed = event->button() == Qt::LeftButton && at.x() > 0 && at.x() < width() && at.y() > 0 &&
                  at.y() < height();
  if (mPressClaimed) event->accept();
  else event->ignore();
}

void CanvasButton::mouseReleaseEvent(QMouseEvent* event) {
  // The release of another button leaves the claim standing for the left one.
  if (!mPressClaimed || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  mPressClaimed = false;
  const QPointF at = event->position();
  // Qt sends the release to the pressed widget even when the pointer has left it, so the position
  // decides: released outside, the click is dropped. Here the edges count as inside, unlike at the
  // press.
  if (at.x() >= 0 && at.x() <= width() && at.y() >= 0 && at.y() <= height()) emit Tapped();
}

void CanvasButton::paintEvent(QPaintEvent*) {
  initialize();
  QPainter painter(this);
  Graphics g(painter);
  if (hasRadioButton) drawRadioButton(g);
  else drawStandard(g);

  // Painted after the style, so the badge lies over the title. A badge of 92 by 40 is scaled by
  // 0.5 to 46 by 20.
  if (!mBadge.isNull() && mBadge.width() > 0) {
    // Any badge is shown 46 points wide at the top centre, its height in proportion.
    const double scale = 46.0 / mBadge.width();
    const double badgeWidth = mBadge.width() * scale;
    painter.drawImage(QRectF(width() / 2.0 - badgeWidth / 2, 2, badgeWidth, mBadge.height() * scale), mBadge);
  }
}

// The title's colour on the face, moved only as far as it must be to read there. A group the
// owner left empty keeps the colour in use, as Graphics does.
void CanvasButton::useTitleColour(Graphics& g, const std::shared_ptr<const T7NGUI::ColorGroup>& text,
                                  const std::shared_ptr<const T7NGUI::ColorGroup>& face) const {
  g.setColor(text);
  // Weight can also come from the font's name: "Arial Bold" counts as bold with neither flag set.
  if (text && face) g.setColor(TextContrast::readable(text, T7NGUI::themeColor(face), isEnabled(), FontSize,
                                                              (mSelected && selectedBold) || bold ||
                                                                  FontName.endsWith(QLatin1String(" Bold"))));
}

void CanvasButton::drawStandard(Graphics& g) {
  const double w = width();
  const double h = height();
  g.setColor(mSelected ? selectedBackgroundColor : ButtonFillColor);
  g.fillRect(0, 0, w, h);
  // A blank title ends the drawing here, with neither text nor outline.
  if (mTitle.trimmed().isEmpty()) return;

  useTitleColour(g, mSelected ? SelectedColor : TextColor, mSelected ? selectedBackgroundColor : ButtonFillColor);
  QFont font = Fonts::font(FontName, FontSize);
  font.setBold((mSelected && selectedBold) || bold);
  g.setFont(font);
  const QFontMetricsF metrics = g.metrics();
  const double titleWidth = metrics.horizontalAdvance(mTitle);
  double x = 0;
  // For a control 200 wide, a title 60 wide and margin 20, x is 20, 70 or 120.
  switch (Alignment) {
    case Left: x = margin; break;
    case Center: x = w / 2 - titleWidth / 2; break;
    case Right: x = w - margin - titleWidth; break;
    default: break;
  }
  // The y given is the baseline, so half the ascent below the middle centres the letters and
  // leaves descenders out: height 40 and ascent 20 put it at 30.
  g.drawText(mTitle, x, h / 2 + metrics.ascent() / 2);

  if (stroke != 0) {
    g.setPenSize(stroke);
    g.drawRoundRect(0, 0, w, h, 12, 12);
  }
}

void CanvasButton::drawRadioButton(Graphics& g) {
  const double w = width();
  const double h = height();
  g.setColor(ButtonFillColor);
  g.fillRect(0, 0, w + 1, h + 1);

  useTitleColour(g, isEnabled() ? TextColor : T7NGUI::smartGray(), ButtonFillColor);
  g.setPenSize(2);
  // The ring spans 0 to 20 and the dot 3 to 17 across, both centred on the row's middle; the title
  // at 30 leaves a gap of 10. Change these numbers together.
  g.drawOval(0, h / 2 - 10, 20, 20);
  if (mSelected) {
    g.setPenSize(1);
    g.fillOval(3, h / 2 - 7, 14, 14);
  }

  g.setFont(Fonts::font(FontName, FontSize));
  g.drawText(mTitle, 30, h / 2 + g.metrics().ascent() / 2);

  if (mtopline) {
    g.setColor(TextColor);
    g.setPenSize(2);
    g.drawLine(0, 0, w, 0);
  }
  if (!isBottom) {
    // The separator keeps the pen width last set: 1 after the dot unless a top line followed.
    g.setColor(T7NGUI::smartGray());
    g.drawLine(0, h - 1, w, h - 1);
  }
}
