#pragma once

#include <QProxyStyle>

class QStyleOptionSlider;

// The platform's style with outlines that can be seen: its own controls draw their frames in a
// shade of the window colour (a combo box's edge 1.2:1 on a dark page, 2:1 on a light one), too
// faint to find them by. Over what the platform draws, this style outlines the frames of combo
// boxes, spin boxes, push buttons and progress bars, the box of a check box (in menus and lists
// too), a slider's handle and a scroll bar's thumb in the theme's border colour, moved where it
// must be to reach 3:1 against the palette's window and base colours. The outline is one screen
// pixel wide and drawn without smoothing, so that it keeps its contrast when a window's content is
// drawn smaller.
class BoundaryStyle : public QProxyStyle {
  Q_OBJECT
public:
  // Over `base`, or the platform's style when none is given; the style takes it over.
  explicit BoundaryStyle(QStyle* base = nullptr);

  // Makes the application's style a BoundaryStyle over the one it has, unless it is one already.
  static void install();

  // The colour of the outlines on a palette: 3:1 against its window and base colours.
  static QColor outlineColour(const QPalette& palette);
  // The theme's border colour, moved where it must be to reach 3:1 against each colour.
  static QColor outlineColour(const QList<QColor>& around);
  // The rectangle through the centres of the outermost whole screen pixels inside `area`, in the
  // painter's units: a cosmetic pen along it draws one full pixel at any scale. Empty when the
  // area holds fewer than three pixels each way.
  static QRectF pixelCentresIn(const QPainter& painter, const QRectF& area);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;

private:
  // The colours of a part of a scroll bar (its track, an arrow button) as the platform draws it.
  QList<QColor> partColours(const QStyleOptionSlider& bar, SubControl part, const QWidget* widget) const;
  // One screen pixel inside `area`, whatever the painter's scale.
  static void outline(QPainter* painter, const QRectF& area, const QColor& colour);
};
