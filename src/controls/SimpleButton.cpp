/*
 * Paints a push button from its settings and turns a left press and release into Pressed. The
 * property setters store a changed value and ask for a repaint, and the mouse handlers pass the
 * held state to the painter through isDown. Painting runs in a fixed order: the face colour first,
 * then a caption colour chosen to read on that face, then the caption's lines, and last the
 * outline.
 */
#include "controls/SimpleButton.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>

#include "controls/Graphics.h"
#include "controls/TextContrast.h"
#include "platform/Fonts.h"

SimpleButton::SimpleButton(QWidget* parent) : QWidget(parent) { T7NGUI::ensureColorsLoaded(); }

void SimpleButton::setCaption(const QString& caption) {
  const QString trimmed = caption.trimmed();
  if (trimmed.compare(mcaption, Qt::CaseInsensitive) == 0) return;
  mcaption = trimmed;
  update();
}

void SimpleButton::setAlignment(int alignment) {
  if (alignment == malignment) return;
  malignment = alignment;
  update();
}

void SimpleButton::setBold(bool bold) {
  if (bold == mbold) return;
  mbold = bold;
  update();
}

void SimpleButton::setFontSize(double size) {
  // Compares the stored number, not what fontSize() returns: going from 0 to 16 stores and
  // repaints, though the size read is 16 both times.
  if (size == mfontSize) return;
  mfontSize = size;
  update();
}

void SimpleButton::setSquare(bool square) {
  if (square == msquare) return;
  msquare = square;
  update();
}

void SimpleButton::Press() {
  if (isEnabled()) emit Pressed();
}

// Breaks of every kind become CR, then blank lines are dropped and the first two others kept:
// "Start", an empty line, "Stop" and "Now" give "Start" and "Stop". A caption with fewer than two
// such lines gives an empty list, and paintEvent then draws the stored caption itself.
QStringList SimpleButton::captionLines(const QString& caption) {
  QString text = caption;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
  QStringList lines;
  for (const QString& line : text.split(QLatin1Char('\r'))) {
    if (!line.trimmed().isEmpty()) lines.append(line.trimmed());
  }
  if (lines.size() < 2) return {};
  return lines.mid(0, 2);
}

void SimpleButton::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mOpened) return;
  mOpened = true;
  // Set before Opening is raised, so a handler can choose another colour; one assigned before the
  // first show is replaced here.
  reversedColor = T7NGUI::SmartBlack();
  emit Opening();
}

void SimpleButton::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) update();
}

// A disabled widget receives no mouse events, so a press always comes from an enabled button.
void SimpleButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  isDown = true;
  update();
  event->accept();
}

// The release is delivered here wherever it happens, so a release outside still presses.
void SimpleButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  if (!isEnabled()) return;
  emit Pressed();
  isDown = false;
  update();
}

QColor SimpleButton::faceColor() const {
  // The pressed look comes before the reversed one, so a reversed button also turns gray while
  // held.
  if (isDown) return T7NGUI::themeColor(T7NGUI::smartGray());
  if (isReversed) return isEnabled() ? T7NGUI::themeColor(reversedColor) : T7NGUI::themeColor(T7NGUI::SmartDarkGray());
  return T7NGUI::themeColor(T7NGUI::SmartWhite());
}

// The caption's theme colour, moved only as far as it must be to read on the face.
QColor SimpleButton::captionColor(const QColor& face) const {
  // Uses fontSize(), not the stored size, so a stored 0 is judged as the 16 points it is drawn
  // with.
  const double minimum = TextContrast::needed(isEnabled(), fontSize(), bold());
  if (!isEnabled()) return TextContrast::readable(T7NGUI::smartGray(), face, minimum);
  // The override colour is a wish too: it is shifted when its contrast with the face is below the
  // minimum.
  if (isReversed && overrideColor) return TextContrast::readable(overrideTextColor, face, minimum);
  return TextContrast::readable(isReversed ? T7NGUI::SmartWhite() : T7NGUI::SmartBlack(), face, minimum);
}

void SimpleButton::paintEvent(QPaintEvent*) {
  // The pointer is null until the first show, and a button can be painted before that, for example
  // by QWidget::grab; faceColor needs a group to look up.
  if (!reversedColor) reversedColor = T7NGUI::SmartBlack();
  QPainter painter(this);
  Graphics g(painter);
  const double w = width();
  const double h = height();

  const QColor face = faceColor();
  g.setColor(face);
  if (msquare) g.fillRect(0, 0, w, h);
  else g.fillRoundRect(0, 0, w, h, 10, 10);

  const double size = fontSize();
  QFont font = Fonts::font(QStringLiteral("Arial"), size);
  font.setBold(mbold);
  font.setUnderline(textUnderlined);
  g.setFont(font);
  const QFontMetricsF metrics = g.metrics();
  const QColor textColour = captionColor(face);
  g.setColor(textColour);

  const QStringList lines = captionLines(mcaption);
  // Baselines of a two-line caption, centred around the middle of the button.
  const double firstBaseline = h / 2 - 0.1 * size;
  const double secondBaseline = h / 2 + size;
  if (malignment == Center) {
    if (lines.isEmpty()) {
      const QString text = mcaption.trimmed();
      double textWidth = metrics.horizontalAdvance(text);
      if (textWidth == 0 && !text.isEmpty()) {
        textWidth = metrics.horizontalAdvance(text);
        qDebug() << "**************************************";
        qDebug().nospace() << "Trying width again = " << textWidth;
      }
      // A height of 40 and size 18 put the top of the text at 11, and the ascent leads from there
      // to the baseline. The left-aligned case centres by the metrics' full line height instead.
      g.drawText(text, w / 2 - textWidth / 2, h / 2 - size / 2 + metrics.ascent());
    } else {
      g.drawText(lines[0], w / 2 - metrics.horizontalAdvance(lines[0]) / 2, firstBaseline);
      g.drawText(lines[1], w / 2 - metrics.horizontalAdvance(lines[1]) / 2, secondBaseline);
    }
  } else if (lines.isEmpty()) {
    g.drawText(mcaption, 20, h / 2 - metrics.height() / 2 + metrics.ascent());
  } else {
    g.drawText(lines[0], 20, firstBaseline);
    g.drawText(lines[1], 20, secondBaseline);
  }

  // Outlines are drawn inside the face, so the whole width and height are given.
  if (!isReversed && hasOutline) {
    // The colour set last is the caption's, so the outline is drawn in the same one.
    g.setPenSize(1);
    if (msquare) g.drawRect(0, 0, w, h);
    else g.drawRoundRect(0, 0, w, h, 10, 10);
  }
}
