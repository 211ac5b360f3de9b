/*
 * Turns three Lab corners into one flat-shaded, coloured triangle held by a scene node.
 * Constructor checks and clips the corners, packs their screen colours and indices into byte
 * buffers, then takes one normal from the corner order and gives it to all three corners.
 */
#include "visualiser/Triangle3D.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "platform/Errors.h"

namespace {

constexpr int kCorners = 3;
constexpr int kColourRecord = 16;

// A screen component as the facet stores it: kept just inside 0 to 1, so that pure black and
// white corners still take a little of the light.
float component(int value) {
  float share = float(value / 255.0);
  share = std::min(share, 0.999f);
  return std::max(share, 0.001f);
}

void putFloat(QByteArray& buffer, int at, float value) {
  qToLittleEndian(value, reinterpret_cast<uchar*>(buffer.data()) + at);
}

}  // namespace

QVector3D Triangle3D::CrossProduct(const QVector3D& a, const QVector3D& b) {
  return {a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x()};
}

// A zero vector comes out as NaN, since 0 is divided by 0; Constructor relies on that to spot a
// facet without area.
void Triangle3D::Normalize(QVector3D& v) {
  const float length = std::sqrt(v.x() * v.x() + v.y() * v.y() + v.z() * v.z());
  v = QVector3D(v.x() / length, v.y() / length, v.z() / length);
}

// Swapping two corners flips the normal.
QVector3D Triangle3D::GetSurfaceNormal(const QVector3D& p1, const QVector3D& p2, const QVector3D& p3) {
  QVector3D normal = CrossProduct(p2 - p1, p3 - p1);
  Normalize(normal);
  return normal;
}

void Triangle3D::Constructor(const QList<std::shared_ptr<CMLab>>* corners) {
  if (!corners) throw NilObjectException(QStringLiteral("A facet needs a list of corners."));
  std::vector<QVector3D> positions;
  QList<QColor> screen;
  for (int i = 0; i < kCorners; ++i) {
    if (i >= corners->size())
      throw OutOfBoundsException(QStringLiteral("A facet needs three corners; it was given %1.").arg(corners->size()));
    const std::shared_ptr<CMLab>& corner = corners->at(i);
    if (!corner) throw NilObjectException(QStringLiteral("Corner %1 of a facet is missing.").arg(i));
    corner->Clip();
    // a* runs along x, L* up y and b* along negative z, so L 50, a 20, b 30 lands at (20, 50,
    // -30). Negating b* keeps the axes right-handed, so the winding is not mirrored.
    positions.emplace_back(float(corner->a()), float(corner->L()), float(-corner->b()));
    screen << T7NCM::ScreenSimulation(corner);
    Vertex << corner;
  }
  ColourData = QByteArray(kCorners * kColourRecord, '\0');
  IndexData = QByteArray(kCorners * 4, '\0');
  for (int i = 0; i < kCorners; ++i) {
    // Four little-endian floats per corner: the blue of corner 2 starts at byte 16 * 2 + 8 = 40 of
    // 48.
    putFloat(ColourData, kColourRecord * i, component(screen[i].red()));
    putFloat(ColourData, kColourRecord * i + 4, component(screen[i].green()));
    putFloat(ColourData, kColourRecord * i + 8, component(screen[i].blue()));
    putFloat(ColourData, kColourRecord * i + 12, 1.0f);
    qToLittleEndian(qint32(i), reinterpret_cast<uchar*>(IndexData.data()) + 4 * i);
  }
  const QVector3D normal = GetSurfaceNormal(positions[0], positions[1], positions[2]);
  const bool hasArea = std::isfinite(normal.x()) && std::isfinite(normal.y()) && std::isfinite(normal.z());
  // Corners that coincide or lie in a line still get a node, but one without geometry, which the
  // view skips when drawing.
  node = Scene3D::Node::create(
      hasArea ? Scene3D::Geometry::mesh(positions, {normal, normal, normal}, ColourData, kColourRecord, IndexData)
              : nullptr);
  node->setOpacity(1.0);
}
