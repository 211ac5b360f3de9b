#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <functional>

class WorkPool;

// Effects the framework's drawing offered and QPainter lacks: the soft halo (a shadow of offset
// (0, 0)) drawn under a shape, and masks that make parts of a picture transparent. The graphs
// and the owner-drawn lists share them.
namespace GraphicsEffects {

// A halo: the silhouette of a shape blurred by `blur` (in the painter's units) in `colour`,
// drawn under the shape. The graphs' halos are white with a blur of 5.
struct Halo {
  double blur = 5;
  QColor colour = QColor(255, 255, 255);
};

// Draws the halo of what `draw` paints and then that drawing over it. `area` bounds what `draw`
// paints, in the painter's coordinates. `draw` sets the pen and brush it paints with: on Qt's
// raster engine its drawing is made once, offscreen from a fresh painter, and laid on the painter.
void withHalo(QPainter& painter, const QRectF& area, const Halo& halo, const std::function<void(QPainter&)>& draw);

// Whether what is drawn within `area` (painter coordinates), with its halo, lies wholly off the
// picture the painter paints on, as on a band of a picture painted in bands: then nothing of it
// shows, and it need not be drawn there. Never so on anything but a picture.
bool missesPicture(const QPainter& painter, const QRectF& area, const Halo& halo);

// The same for a disc filling `box`: the halo of a disc depends only on its size, so it is made
// once per size, resolution and halo and kept (graphs draw hundreds of equal dots).
void discWithHalo(QPainter& painter, const QRectF& box, const Halo& halo, const std::function<void(QPainter&)>& draw);

// The same for a rectangle with corners of `radius` filling `box`: its halo depends only on its
// size and on where it falls within a pixel, so it is made once for each of those, resolution
// and halo and kept (a list draws one equal swatch on every row). Under a world transform that
// does more than move, it is made afresh as withHalo makes it.
void roundedRectWithHalo(QPainter& painter, const QRectF& box, double radius, const Halo& halo,
                         const std::function<void(QPainter&)>& draw);

// Paints the drawings in turn, as calling each on the painter would, but shares them out in order
// over up to `layers` transparent pictures of the painter's picture, painted side by side on the
// pool and then laid on it in order: blending over is associative, so the pixels differ from
// those of painting in turn by rounding only. Where the painter does not blend plainly on a
// picture (Qt's raster engine, fully opaque, SourceOver, no clip), the drawings are too few to
// share or there is no pool, they are painted in turn. Each drawing sets its own pen and brush and reads nothing
// another thread changes meanwhile.
void paintInLayers(QPainter& painter, const QList<std::function<void(QPainter&)>>& drawings, int layers,
                   WorkPool* pool);

// Draws `picture` with its top-left corner at `at` as the painter's drawImage does. Where the
// painter only moves by whole pixels, `at` is a whole pixel and the picture is of resolution 1,
// it is drawn in bands of rows few enough that Qt blends each on this thread: for a picture the
// size of a graph, handing its rows to Qt's thread pool and waiting for them took several times
// as long as blending them here.
void drawPicture(QPainter& painter, const QPointF& at, const QImage& picture);
// The same for the pixels `part` of `picture`, which lie within it, read where they are.
void drawPicturePart(QPainter& painter, const QPointF& at, const QImage& picture, const QRect& part);

// Where the painter only moves by whole pixels and `area` is tall, paints `draw`, which must
// cover all of `area` opaquely, onto a picture of `area` in bands of rows few enough that Qt blends
// each of its fills on this thread, lays the picture on the painter and returns true. Returns
// false, having drawn nothing, elsewhere or when the picture comes out not wholly opaque; the
// caller then draws directly. Qt hands a shaded or see-through fill of many rows to its thread pool
// and waits, and waking the pool's threads takes longer than such fills. `draw` paints in the
// painter's coordinates, starting from its pen, brush, font and hints.
bool drawOpaqueInBands(QPainter& painter, const QRect& area, const std::function<void(QPainter&)>& draw);

// Whether the painter draws pixels with Qt's own raster engine at resolution `ratio` and only
// moves, by whole pixels: the pictures of that resolution laid over its pixels then show exactly
// what it would draw.
bool movesByWholePixels(const QPainter& painter, double ratio = 1);

// Whether a picture of one drawing on transparency, laid on the painter at a whole pixel, shows
// exactly what that drawing would there: the painter moves by whole pixels at resolution 1 and
// blends plainly (fully opaque, SourceOver, no clip of its own). Each of the picture's pixels then
// holds what the drawing's blending adds.
bool laysPicturesAsDrawn(const QPainter& painter);

// The picture's alpha channel blurred by three box passes of the given radius in pixels (about a
// Gaussian of that spread), every pixel coloured `colour`.
QImage blurredSilhouette(const QImage& picture, int radius, const QColor& colour);

// Keeps the picture only where `drawKept` paints on a transparent mask of the picture's size,
// with the mask's alpha as the picture's remaining opacity: what the mask leaves transparent
// becomes transparent. The mask is painted in the picture's logical coordinates.
void applyMask(QImage& picture, const std::function<void(QPainter&)>& drawKept);

// The mask most pictures take: the area kept at `opacity`, everything else transparent.
void keepOnly(QImage& picture, const QPainterPath& area, double opacity = 1);

}  // namespace GraphicsEffects
