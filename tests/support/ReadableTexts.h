#pragma once

#include <QApplication>
#include <QHash>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractSpinBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QImage>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <cmath>
#include <limits>
#include <optional>

// Whether every text a window draws can be read: each text is caught with the colour it is drawn
// in by rendering the window into a device that records texts, and set against the colour that
// lies under it in the window's own picture. Enabled text needs 4.5:1 (3:1 when large: 18 points
// and above, 14 when bold, which are 24 and 18.7 pixels), disabled text 2.5:1, so that it stays
// readable and still looks disabled.
namespace ReadableTexts {

// The contrast ratio of two colours, by the relative luminance of WCAG 2.
inline double relativeLuminance(const QColor& colour) {
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}
inline double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

struct DrawnText {
  QWidget* control = nullptr;  // the widget whose paint drew it
  QString text;
  QColor colour;  // the pen, opaque or not
  QRect area;     // the glyph box in window pixels, cut to what the painter could reach
  int pixelSize = 0;
  bool bold = false;
  double drawnSize = 0;  // the size in window pixels, after the painter's scaling
};

// Keeps the texts handed to it, in window pixels, and the areas filled after each (shapes with a
// brush, pictures): a text under a later fill, such as an axis label under a marker, is not
// there to be read. Draws nothing.
class TextRecordingEngine final : public QPaintEngine {
public:
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF& target, const QPixmap&, const QRectF&) override { filled(target); }
  void drawImage(const QRectF& target, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    filled(target);
  }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    if (mode != PolylineMode && hides(painter()->brush()))
      filled(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
  }
  void drawPath(const QPainterPath& path) override {
    if (hides(painter()->brush())) filled(path.boundingRect());
  }
  Type type() const override { return QPaintEngine::User; }

  void drawTextItem(const QPointF& at, const QTextItem& item) override {
    QPainter* p = painter();
    if (item.text().trimmed().isEmpty() || p->pen().style() == Qt::NoPen) return;
    const QRectF glyphs(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    const QRect area = reachable(p->deviceTransform().mapRect(glyphs).toAlignedRect());
    if (area.isEmpty()) return;
    const QFont font = item.font();
    const int pixelSize = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    texts.append({dynamic_cast<QWidget*>(p->device()), item.text(), p->pen().color(), area, pixelSize,
                  font.weight() >= QFont::Bold, pixelSize * std::sqrt(std::abs(p->deviceTransform().determinant()))});
    mFillsBefore.append(fills.size());
  }

  // Whether fills made after the text cover a quarter of it or more.
  bool covered(qsizetype text) const {
    const QRect& area = texts.at(text).area;
    qint64 coveredPixels = 0;
    for (qsizetype fill = mFillsBefore.at(text); fill < fills.size(); ++fill) {
      const QRect over = fills.at(fill) & area;
      coveredPixels += qint64(over.width()) * over.height();
    }
    return coveredPixels * 4 >= qint64(area.width()) * area.height();
  }

  QList<DrawnText> texts;
  QList<QRect> fills;

private:
  // Whether a shape drawn with the brush hides what lies under it. A translucent one, such as the
  // tint of a focus frame over a row, leaves the text to be read through it.
  bool hides(const QBrush& brush) const {
    return brush.style() != Qt::NoBrush && brush.isOpaque() && painter()->opacity() >= 1.0;
  }

  // The part of a device rectangle that the painter's clip and the widget's region let through.
  QRect reachable(QRect area) const {
    const QPainter* p = painter();
    if (p->hasClipping()) area &= p->deviceTransform().mapRect(p->clipBoundingRect()).toAlignedRect();
    if (!systemClip().isEmpty()) area &= systemClip().boundingRect();
    return area;
  }
  void filled(const QRectF& logical) {
    const QRect area = reachable(painter()->deviceTransform().mapRect(logical).toAlignedRect());
    if (!area.isEmpty()) fills.append(area);
  }

  QList<qsizetype> mFillsBefore;  // for each text, the number of fills made before it
};

class TextRecorder final : public QPaintDevice {
public:
  explicit TextRecorder(const QSize& size) : mSize(size) {}
  QPaintEngine* paintEngine() const override { return &mEngine; }
  const QList<DrawnText>& texts() const { return mEngine.texts; }
  // Whether a text is there to be read: not covered by later fills, and not the light copy a
  // style draws one pixel below and right of a disabled text to etch it.
  bool shown(qsizetype text) const {
    if (mEngine.covered(text)) return false;
    if (text + 1 >= mEngine.texts.size()) return true;
    const DrawnText& drawn = mEngine.texts.at(text);
    const DrawnText& next = mEngine.texts.at(text + 1);
    return !(next.control == drawn.control && next.text == drawn.text &&
             drawn.area.topLeft() - next.area.topLeft() == QPoint(1, 1));
  }

protected:
  int metric(PaintDeviceMetric metric) const override {
    const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    switch (metric) {
      case PdmWidth: return mSize.width();
      case PdmHeight: return mSize.height();
      case PdmWidthMM: return mSize.width() * 254 / (10 * dpi);
      case PdmHeightMM: return mSize.height() * 254 / (10 * dpi);
      case PdmNumColors: return std::numeric_limits<int>::max();
      case PdmDepth: return 32;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return qRound(devicePixelRatioFScale());
      default: return dpi;  // the logical and physical resolutions
    }
  }

private:
  QSize mSize;
  mutable TextRecordingEngine mEngine;
};

// What the text stands on: the colour most pixels of the area have, leaving out those of the
// text's own colour. Pixels are first gathered in bins of 16 levels a channel, so that a gradient
// outweighs a thin line of one colour crossing it; the most common colour of the fullest bin is
// the answer. The text's colour itself when nothing else is there.
inline QColor colourUnder(const QImage& picture, const QRect& area, const QColor& text) {
  QHash<int, QHash<QRgb, int>> bins;
  const QRect inside = area & picture.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      const bool ofText = qAbs(pixel.red() - text.red()) <= 3 && qAbs(pixel.green() - text.green()) <= 3 &&
                          qAbs(pixel.blue() - text.blue()) <= 3;
      if (!ofText) ++bins[(pixel.red() >> 4) << 8 | (pixel.green() >> 4) << 4 | (pixel.blue() >> 4)][pixel.rgb()];
    }
  }
  const auto total = [](const QHash<QRgb, int>& bin) {
    int sum = 0;
    for (const int count : bin) sum += count;
    return sum;
  };
  const QHash<QRgb, int>* fullest = nullptr;
  for (const QHash<QRgb, int>& bin : std::as_const(bins)) {
    if (!fullest || total(bin) > total(*fullest)) fullest = &bin;
  }
  if (!fullest) return text.toRgb();
  QRgb most = fullest->cbegin().key();
  for (auto each = fullest->cbegin(); each != fullest->cend(); ++each) {
    if (each.value() > fullest->value(most)) most = each.key();
  }
  return QColor::fromRgb(most);
}

inline QString describe(const QWidget* control) {
  if (!control) return QStringLiteral("(no widget)");
  // A list's texts are drawn on its viewport; the list names them better.
  if (control->objectName() == QLatin1String("qt_scrollarea_viewport") && control->parentWidget())
    control = control->parentWidget();
  QString name = QString::fromLatin1(control->metaObject()->className());
  if (!control->objectName().isEmpty()) name += QLatin1Char(' ') + control->objectName();
  return name;
}

// The graphics views of the window, the window itself among them when it is one.
inline QList<QGraphicsView*> viewsOf(QWidget& window) {
  QList<QGraphicsView*> views = window.findChildren<QGraphicsView*>();
  if (auto* view = qobject_cast<QGraphicsView*>(&window)) views.prepend(view);
  return views;
}

// Where a rectangle of a control shows in the window's picture, in window pixels: through its
// geometry, or for a control drawn in a graphics scene (a window's content drawn smaller, a
// menu popped up in it), through the scene and the view that shows it, at the view's scale.
// Empty when the control is not in the window's picture.
inline QRect shownIn(QWidget& window, const QWidget& control, const QRect& rect) {
  const QWidget* embedded = &control;
  while (embedded && !embedded->graphicsProxyWidget()) embedded = embedded->parentWidget();
  if (!embedded) {
    if (&control != &window && !window.isAncestorOf(&control)) return {};
    return QRect(control.mapTo(&window, rect.topLeft()), rect.size());
  }
  const QGraphicsProxyWidget* proxy = embedded->graphicsProxyWidget();
  const QRectF inScene = proxy->mapRectToScene(QRectF(QRect(control.mapTo(embedded, rect.topLeft()), rect.size())));
  for (const QGraphicsView* view : viewsOf(window)) {
    if (view->scene() != proxy->scene() || !view->isVisibleTo(&window)) continue;
    const QRect inView = view->mapFromScene(inScene).boundingRect();
    // A control scrolled partly out of the view has no edge there to read.
    return view->viewport()->rect().contains(inView)
               ? QRect(view->viewport()->mapTo(&window, inView.topLeft()), inView.size())
               : QRect();
  }
  return {};
}

// The point of a control under a point of the window's picture, through the scene where the
// control is drawn in one; none when the control is not in the window's picture.
inline std::optional<QPoint> pointIn(QWidget& window, const QWidget& control, const QPoint& point) {
  const QWidget* embedded = &control;
  while (embedded && !embedded->graphicsProxyWidget()) embedded = embedded->parentWidget();
  if (!embedded) {
    if (&control != &window && !window.isAncestorOf(&control)) return std::nullopt;
    return control.mapFrom(&window, point);
  }
  const QGraphicsProxyWidget* proxy = embedded->graphicsProxyWidget();
  for (const QGraphicsView* view : viewsOf(window)) {
    if (view->scene() != proxy->scene()) continue;
    const QPointF inScene = view->mapToScene(view->viewport()->mapFrom(&window, point));
    return control.mapFrom(embedded, proxy->mapFromScene(inScene).toPoint());
  }
  return std::nullopt;
}

// Whether the text belongs to something enabled: its widget, and the menu entry or list item
// it names.
inline bool enabledAt(QWidget& window, const DrawnText& drawn) {
  if (!drawn.control) return true;
  if (!drawn.control->isEnabled()) return false;
  const std::optional<QPoint> at = pointIn(window, *drawn.control, drawn.area.center());
  if (!at) return true;
  const QPoint centre = *at;
  if (const auto* menu = qobject_cast<const QMenu*>(drawn.control)) {
    // A heading the menu marks as a caption is read as any text is, chosen or not.
    const QAction* entry = menu->actionAt(centre);
    return !entry || entry->isEnabled() || entry->property("caption").toBool();
  }
  if (const auto* list = qobject_cast<const QAbstractItemView*>(drawn.control->parentWidget())) {
    const QModelIndex item = list->indexAt(centre);
    return !item.isValid() || item.flags().testFlag(Qt::ItemIsEnabled);
  }
  return true;
}

// Whether the text stands on an item that its list shows selected.
inline bool selectedAt(QWidget& window, const DrawnText& drawn) {
  if (!drawn.control) return false;
  const auto* list = qobject_cast<const QAbstractItemView*>(drawn.control->parentWidget());
  if (!list || !list->selectionModel()) return false;
  const std::optional<QPoint> at = pointIn(window, *drawn.control, drawn.area.center());
  if (!at) return false;
  const QModelIndex item = list->indexAt(*at);
  return item.isValid() && list->selectionModel()->isSelected(item);
}

// The contrast that the text's pixels reach against what lies under it: that of its strongest
// pixel. A small text's strokes blend into the fill under them, so a pen that only just reads on
// a strong fill, such as a selection, draws weaker than its colour says.
inline double drawnContrast(const QImage& picture, const QRect& area, const QColor& under) {
  double strongest = 1;
  const QRect inside = area & picture.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x)
      strongest = qMax(strongest, contrastRatio(picture.pixelColor(x, y), under));
  }
  return strongest;
}

// Whether a drawn text is a figure cut short: an ellipsis among digits, signs and separators
// ("4…1"), where the whole value was meant to be read.
inline bool cutShortValue(const QString& text) {
  static const QRegularExpression figure(QStringLiteral("^[\\s+\\-\u2212\\d.,]*\u2026[\\s+\\-\u2212\\d.,]*$"));
  return text.contains(QRegularExpression(QStringLiteral("\\d"))) && figure.match(text).hasMatch();
}

// The outline that shows a control is there must reach 3:1 against what lies around it, in
// either appearance, unless the control's own fill does. The rectangle is in window pixels; each
// side is read at its middle: its outermost three pixels against the colour found most often in
// the three pixels beyond it, there and at a quarter of the side each way, so that a neighbour's
// line passing close by (a status bar's edge under the box) is not taken for the page. `sides`
// names those read: a scroll bar's thumb is read at its two ends, against its track.
enum Side { Top = 1, Bottom = 2, Left = 4, Right = 8, AllSides = 15 };
constexpr double kBoundaryNeeded = 3.0 - 0.05;  // a smoothed edge loses a little
// The contrast of the weakest side read: its fill's or its edge's, whichever is the higher.
inline double boundaryContrast(const QImage& picture, const QRect& box, int sides = AllSides) {
  double weakest = std::numeric_limits<double>::infinity();
  const QPoint centre = box.center();
  const struct {
    Side side;
    QPoint edge, inward;
    int quarter;
  } edges[] = {{Top, {centre.x(), box.top()}, {0, 1}, box.width() / 4},
               {Bottom, {centre.x(), box.bottom()}, {0, -1}, box.width() / 4},
               {Left, {box.left(), centre.y()}, {1, 0}, box.height() / 4},
               {Right, {box.right(), centre.y()}, {-1, 0}, box.height() / 4}};
  const QColor fill = picture.pixelColor(centre);
  for (const auto& side : edges) {
    if (!(sides & side.side)) continue;
    const QPoint along(side.inward.y(), side.inward.x());
    QHash<QRgb, int> beyond;
    for (const int shift : {-side.quarter, 0, side.quarter}) {
      for (int depth = 1; depth <= 3; ++depth) {
        const QPoint outside = side.edge + shift * along - depth * side.inward;
        if (picture.rect().contains(outside)) ++beyond[picture.pixel(outside)];
      }
    }
    if (beyond.isEmpty()) continue;
    QRgb most = beyond.cbegin().key();
    for (auto each = beyond.cbegin(); each != beyond.cend(); ++each) {
      if (each.value() > beyond.value(most)) most = each.key();
    }
    const QColor around = QColor::fromRgb(most);
    double best = contrastRatio(fill, around);
    for (int depth = 0; depth < 3; ++depth)
      best = qMax(best, contrastRatio(picture.pixelColor(side.edge + depth * side.inward), around));
    weakest = qMin(weakest, best);
  }
  return weakest;
}
inline bool boundaryShows(const QImage& picture, const QRect& box, int sides = AllSides) {
  return boundaryContrast(picture, box, sides) >= kBoundaryNeeded;
}

// A slider's or a scroll bar's options as the control would give them to its style.
inline QStyleOptionSlider sliderOption(const QAbstractSlider& control) {
  QStyleOptionSlider option;
  option.initFrom(&control);
  option.subControls = QStyle::SC_All;
  option.orientation = control.orientation();
  option.minimum = control.minimum();
  option.maximum = control.maximum();
  option.sliderPosition = control.sliderPosition();
  option.sliderValue = control.value();
  option.singleStep = control.singleStep();
  option.pageStep = control.pageStep();
  option.upsideDown = control.invertedAppearance() != (control.orientation() == Qt::Vertical && !qobject_cast<const QScrollBar*>(&control));
  if (option.orientation == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  if (const auto* slider = qobject_cast<const QSlider*>(&control)) {
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
  }
  return option;
}

// The outlines that show each control of the window is there, as its style draws them: a check
// box's or a radio button's box, the frame of a text field, a text area, a combo box, a spin box,
// a push button and a progress bar, a slider's handle, and a scroll bar's thumb against its
// track; each with the sides to read.
struct Outline {
  QRect box;  // in the control's pixels
  int sides = AllSides;
};
inline std::optional<Outline> outlineOf(QWidget& control) {
  if (auto* check = qobject_cast<QCheckBox*>(&control)) {
    QStyleOptionButton option;
    option.initFrom(check);
    return Outline{check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check)};
  }
  if (auto* radio = qobject_cast<QRadioButton*>(&control)) {
    QStyleOptionButton option;
    option.initFrom(radio);
    return Outline{radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio)};
  }
  if (control.inherits("TextContainer")) return Outline{control.rect()};
  if (auto* field = qobject_cast<QLineEdit*>(&control))
    return field->hasFrame() ? std::optional(Outline{control.rect()}) : std::nullopt;
  if (auto* combo = qobject_cast<QComboBox*>(&control))
    return combo->hasFrame() ? std::optional(Outline{control.rect()}) : std::nullopt;
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(&control))
    return spin->hasFrame() ? std::optional(Outline{control.rect()}) : std::nullopt;
  if (auto* button = qobject_cast<QPushButton*>(&control))
    return button->isFlat() ? std::nullopt : std::optional(Outline{control.rect()});
  if (qobject_cast<QProgressBar*>(&control)) return Outline{control.rect()};
  if (auto* slider = qobject_cast<QSlider*>(&control)) {
    const QStyleOptionSlider option = sliderOption(*slider);
    return Outline{slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)};
  }
  if (auto* bar = qobject_cast<QScrollBar*>(&control)) {
    if (bar->maximum() <= bar->minimum()) return std::nullopt;  // no thumb to find
    const QStyleOptionSlider option = sliderOption(*bar);
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    return Outline{thumb, bar->orientation() == Qt::Vertical ? Top | Bottom : Left | Right};
  }
  return std::nullopt;
}

// The unticked boxes of a menu's entries that can be ticked, in the menu's pixels, where the
// platform's style draws them: 14 pixels square, 8 in from the entry's left, on its middle.
inline QList<QRect> untickedBoxes(const QMenu& menu) {
  QList<QRect> boxes;
  for (QAction* entry : menu.actions()) {
    if (!entry->isCheckable() || entry->isChecked() || entry->isSeparator() || !entry->isVisible()) continue;
    const QRect item = menu.actionGeometry(entry);
    boxes << QRect(item.left() + 8, item.center().y() - 6, 14, 14);
  }
  return boxes;
}

// The outlines of the window's controls that do not show, one line each.
inline QStringList faintBoundaries(QWidget& window, const QImage& picture) {
  QStringList faults;
  QList<QWidget*> controls = window.findChildren<QWidget*>();
  // The content a graphics view draws smaller belongs to its scene, not to the window.
  for (const QGraphicsView* view : viewsOf(window))
    if (view->scene())
      for (QGraphicsItem* item : view->scene()->items())
        if (item->isWidget())
          if (auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item); proxy && proxy->widget())
            controls << proxy->widget() << proxy->widget()->findChildren<QWidget*>();
  const auto check = [&](QWidget* control, const QRect& box, int sides) {
    const QRect shown = shownIn(window, *control, box);
    if (shown.width() < 4 || shown.height() < 4 || !picture.rect().contains(shown)) return;
    if (const double contrast = boundaryContrast(picture, shown, sides); contrast < kBoundaryNeeded)
      faults.append(QStringLiteral("%1: its outline is %2:1 against what lies around it, needs 3:1")
                        .arg(describe(control))
                        .arg(contrast, 0, 'f', 2));
  };
  for (QWidget* control : controls) {
    if (!control->isVisible() || (control->window() == control && control != &window && !control->graphicsProxyWidget()))
      continue;
    if (const std::optional<Outline> outline = outlineOf(*control)) check(control, outline->box, outline->sides);
  }
  if (auto* menu = qobject_cast<QMenu*>(&window))
    for (const QRect& box : untickedBoxes(*menu)) check(menu, box, AllSides);
  return faults;
}

// Every text of the window below its contrast, and every value drawn cut short, one line each;
// then the controls whose outline does not show; nothing when all can be read. A selected row's
// text is measured on its pixels as well as by its pen.
inline QStringList unreadableTexts(QWidget& window) {
  const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  TextRecorder recorder(window.size());
  window.render(&recorder);
  QStringList faults;
  for (qsizetype each = 0; each < recorder.texts().size(); ++each) {
    if (!recorder.shown(each)) continue;
    const DrawnText& drawn = recorder.texts().at(each);
    if (cutShortValue(drawn.text)) {
      faults.append(QStringLiteral("%1 \"%2\": a value cut short").arg(describe(drawn.control), drawn.text));
      continue;
    }
    const QColor under = colourUnder(picture, drawn.area, drawn.colour);
    // A translucent pen shows as its blend with what lies under it.
    const double alpha = drawn.colour.alphaF();
    const QColor shown = QColor::fromRgbF(drawn.colour.redF() * alpha + under.redF() * (1 - alpha),
                                          drawn.colour.greenF() * alpha + under.greenF() * (1 - alpha),
                                          drawn.colour.blueF() * alpha + under.blueF() * (1 - alpha));
    const bool enabled = enabledAt(window, drawn);
    const bool large = drawn.pixelSize >= 24 || (drawn.bold && drawn.pixelSize * 3 >= 56);
    const double needed = !enabled ? 2.5 : large ? 3.0 : 4.5;
    const bool selected = selectedAt(window, drawn);
    const double ratio = selected ? qMin(contrastRatio(shown, under), drawnContrast(picture, drawn.area, under))
                                  : contrastRatio(shown, under);
    if (ratio + 1e-9 >= needed) continue;
    faults.append(QStringLiteral("%1 \"%2\" (%3 px%4): %5 on %6 is %7:1, needs %8:1")
                      .arg(describe(drawn.control), drawn.text)
                      .arg(QString::number(drawn.pixelSize) + (drawn.bold ? QStringLiteral(" bold") : QString()))
                      .arg(QString(enabled ? QString() : QStringLiteral(", disabled")) +
                               (selected ? QStringLiteral(", selected, as drawn") : QString()),
                           shown.name(), under.name())
                      .arg(ratio, 0, 'f', 2)
                      .arg(needed));
  }
  faults << faintBoundaries(window, picture);
  faults.removeDuplicates();
  return faults;
}

// The texts of either window whose pixels are not the same in the other, one line each;
// nothing when every text area matches. The windows are of one size, built from one state. The
// focus is taken from whichever has it first, so that no text cursor stands in either.
inline QStringList textsThatDiffer(QWidget& first, QWidget& second) {
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  const QImage firstPicture = first.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage secondPicture = second.grab().toImage().convertToFormat(QImage::Format_RGB32);
  QStringList differing;
  for (QWidget* window : {&first, &second}) {
    TextRecorder recorder(window->size());
    window->render(&recorder);
    for (qsizetype each = 0; each < recorder.texts().size(); ++each) {
      if (!recorder.shown(each)) continue;
      const DrawnText& drawn = recorder.texts().at(each);
      const QRect area = drawn.area & firstPicture.rect() & secondPicture.rect();
      for (int y = area.top(); y <= area.bottom(); ++y) {
        int x = area.left();
        while (x <= area.right() && firstPicture.pixel(x, y) == secondPicture.pixel(x, y)) ++x;
        if (x > area.right()) continue;
        differing.append(QStringLiteral("%1 \"%2\" at %3,%4: %5 against %6")
                             .arg(describe(drawn.control), drawn.text)
                             .arg(x)
                             .arg(y)
                             .arg(firstPicture.pixelColor(x, y).name(), secondPicture.pixelColor(x, y).name()));
        break;
      }
    }
  }
  differing.removeDuplicates();
  return differing;
}

}  // namespace ReadableTexts
