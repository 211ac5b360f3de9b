// The shapes of the scene layer, tessellated finely enough for markers a few pixels wide and
// axis tubes seen from up close.
#include <QtEndian>
#include <QtMath>
#include <cmath>

#include "platform/Errors.h"
#include "visualiser/SceneGraph.h"

namespace Scene3D {

namespace {

constexpr int kSphereSlices = 16;
constexpr int kSphereStacks = 10;
constexpr int kTubeSlices = 24;
constexpr int kRoundingSteps = 3;
// Markers seen from afar are a few pixels wide, where far fewer triangles look the same: a
// sphere has two lighter versions, a rounded box one.
constexpr int kDistantSphereSlices = 12;
constexpr int kDistantSphereStacks = 8;
constexpr int kFarSphereSlices = 8;
constexpr int kFarSphereStacks = 4;
constexpr int kDistantRoundingSteps = 1;

using GeometryPtr = std::shared_ptr<Geometry>;

GeometryPtr shape(Geometry::Kind kind, const QString& key) {
  auto geometry = std::make_shared<Geometry>();
  geometry->kind = kind;
  geometry->shapeKey = key;
  return geometry;
}

void addVertex(Geometry& g, const QVector3D& position, const QVector3D& normal, const QVector2D& uv = {}) {
  g.positions.push_back(position);
  g.normals.push_back(normal);
  g.texCoords.push_back(uv);
}

// Two triangles of the quad a, b, c, d (counter-clockwise seen from its front).
void addQuad(Geometry& g, quint32 a, quint32 b, quint32 c, quint32 d) {
  g.indices.insert(g.indices.end(), {a, b, c, c, d, a});
}

// A grid of (columns + 1) x (rows + 1) vertices already added from `first`, row by row.
void addGrid(Geometry& g, quint32 first, int columns, int rows) {
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const quint32 a = first + quint32(row * (columns + 1) + column);
      addQuad(g, a, a + 1, a + 1 + quint32(columns + 1), a + quint32(columns + 1));
    }
}

// A ring of `slices` quads between two circles at heights y0 and y1, facing out (or in).
void addWall(Geometry& g, double radius, double y0, double y1, bool outward) {
  const auto first = quint32(g.positions.size());
  for (const double y : {y0, y1})
    for (int i = 0; i <= kTubeSlices; ++i) {
      const double angle = 2 * M_PI * i / kTubeSlices;
      const QVector3D out(float(std::cos(angle)), 0, float(-std::sin(angle)));
      addVertex(g, out * float(radius) + QVector3D(0, float(y), 0), outward ? out : -out);
    }
  for (int i = 0; i < kTubeSlices; ++i) {
    const quint32 a = first + quint32(i), b = a + 1, c = b + kTubeSlices + 1, d = a + kTubeSlices + 1;
    outward ? addQuad(g, a, b, c, d) : addQuad(g, b, a, d, c);
  }
}

// The flat ring closing a tube's end at height y, facing up or down.
void addRingCap(Geometry& g, double inner, double outer, double y, bool up) {
  const auto first = quint32(g.positions.size());
  const QVector3D normal(0, up ? 1 : -1, 0);
  for (const double radius : {inner, outer})
    for (int i = 0; i <= kTubeSlices; ++i) {
      const double angle = 2 * M_PI * i / kTubeSlices;
      addVertex(g, QVector3D(float(radius * std::cos(angle)), float(y), float(-radius * std::sin(angle))), normal);
    }
  for (int i = 0; i < kTubeSlices; ++i) {
    const quint32 a = first + quint32(i), b = a + 1, c = b + kTubeSlices + 1, d = a + kTubeSlices + 1;
    up ? addQuad(g, b, a, d, c) : addQuad(g, a, b, c, d);
  }
}

// The sample positions along one face axis of a rounded box, from -1 to 1: the rounded bands
// get several steps, the flat middle none, so that edges look round and faces stay flat.
std::vector<double> roundedSamples(double flatShare, int steps) {
  std::vector<double> samples;
  for (int i = 0; i <= steps; ++i) samples.push_back(-1 + (1 - flatShare) * i / steps);
  for (int i = 0; i <= steps; ++i) samples.push_back(flatShare + (1 - flatShare) * i / steps);
  return samples;
}

GeometryPtr sphereOf(double radius, int slices, int stacks, const QString& key) {
  auto g = shape(Geometry::Kind::Sphere, key);
  for (int stack = 0; stack <= stacks; ++stack) {
    const double polar = M_PI * stack / stacks;
    for (int slice = 0; slice <= slices; ++slice) {
      const double around = 2 * M_PI * slice / slices;
      const QVector3D normal(float(std::sin(polar) * std::sin(around)), float(std::cos(polar)),
                             float(std::sin(polar) * std::cos(around)));
      addVertex(*g, normal * float(radius), normal);
    }
  }
  // Rows run from the top down and columns counter-clockwise seen from outside.
  for (int stack = 0; stack < stacks; ++stack)
    for (int slice = 0; slice < slices; ++slice) {
      const auto a = quint32(stack * (slices + 1) + slice);
      const quint32 below = a + quint32(slices) + 1;
      addQuad(*g, a, below, below + 1, a + 1);
    }
  return g;
}

GeometryPtr roundedBoxOf(const QVector3D& half, double chamfer, int steps, const QString& key) {
  auto g = shape(Geometry::Kind::RoundedBox, key);
  const float radius = float(std::clamp(chamfer, 0.0, double(std::min({half.x(), half.y(), half.z()}))));
  const QVector3D inner = half - QVector3D(radius, radius, radius);
  // Each point of the outer box's faces goes to the nearest point of the inner box pushed out
  // by the rounding radius: flat on the faces, a quarter cylinder on the edges, a sphere part
  // at the corners, and the same vertex wherever two faces meet.
  for (int axis = 0; axis < 3; ++axis)
    for (const float side : {1.0f, -1.0f}) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const auto us = roundedSamples(half[u] > 0 ? inner[u] / half[u] : 0, steps);
      const auto vs = roundedSamples(half[v] > 0 ? inner[v] / half[v] : 0, steps);
      const auto first = quint32(g->positions.size());
      for (const double sv : vs)
        for (const double su : us) {
          QVector3D outer;
          outer[axis] = side * half[axis];
          outer[u] = float(su) * half[u] * side;  // mirrored on the back face to keep the winding
          outer[v] = float(sv) * half[v];
          QVector3D nearest(std::clamp(outer.x(), -inner.x(), inner.x()), std::clamp(outer.y(), -inner.y(), inner.y()),
                            std::clamp(outer.z(), -inner.z(), inner.z()));
          const QVector3D normal = (outer - nearest).normalized();
          addVertex(*g, nearest + normal * radius, normal);
        }
      addGrid(*g, first, int(us.size()) - 1, int(vs.size()) - 1);
    }
  return g;
}

}  // namespace

GeometryPtr Geometry::sphere(double radius) {
  const QString key = QStringLiteral("sphere %1").arg(radius);
  auto g = sphereOf(radius, kSphereSlices, kSphereStacks, key);
  auto distant = sphereOf(radius, kDistantSphereSlices, kDistantSphereStacks, key + QStringLiteral(" distant"));
  distant->distant = sphereOf(radius, kFarSphereSlices, kFarSphereStacks, key + QStringLiteral(" far"));
  g->distant = distant;
  return g;
}

GeometryPtr Geometry::roundedBox(double width, double height, double length, double chamfer) {
  const QString key = QStringLiteral("box %1 %2 %3 %4").arg(width).arg(height).arg(length).arg(chamfer);
  const QVector3D half(float(width / 2), float(height / 2), float(length / 2));
  auto g = roundedBoxOf(half, chamfer, kRoundingSteps, key);
  g->distant = roundedBoxOf(half, chamfer, kDistantRoundingSteps, key + QStringLiteral(" distant"));
  return g;
}

GeometryPtr Geometry::tube(double innerRadius, double outerRadius, double height) {
  auto g = shape(Kind::Tube, QStringLiteral("tube %1 %2 %3").arg(innerRadius).arg(outerRadius).arg(height));
  const double top = height / 2, bottom = -height / 2;
  addWall(*g, outerRadius, bottom, top, true);
  addWall(*g, innerRadius, bottom, top, false);
  addRingCap(*g, innerRadius, outerRadius, top, true);
  addRingCap(*g, innerRadius, outerRadius, bottom, false);
  return g;
}

GeometryPtr Geometry::plane(double width, double height) {
  auto g = shape(Kind::Plane, QStringLiteral("plane %1 %2").arg(width).arg(height));
  const float w = float(width / 2), h = float(height / 2);
  const QVector3D front(0, 0, 1);
  // Texture coordinates as OpenGL counts them, from the picture's bottom-left corner.
  addVertex(*g, {-w, -h, 0}, front, {0, 0});
  addVertex(*g, {w, -h, 0}, front, {1, 0});
  addVertex(*g, {w, h, 0}, front, {1, 1});
  addVertex(*g, {-w, h, 0}, front, {0, 1});
  addQuad(*g, 0, 1, 2, 3);
  return g;
}

GeometryPtr Geometry::mesh(const std::vector<QVector3D>& positions, const std::vector<QVector3D>& normals,
                           const QByteArray& colourData, int colourStride, const QByteArray& indexData) {
  auto g = shape(Kind::Mesh, {});
  g->positions = positions;
  g->normals = normals;
  g->normals.resize(positions.size());
  const auto* bytes = reinterpret_cast<const uchar*>(colourData.constData());
  for (qsizetype at = 0; colourStride >= 16 && at + 16 <= colourData.size() && g->colours.size() < positions.size();
       at += colourStride) {
    QVector4D colour;
    for (int c = 0; c < 4; ++c) colour[c] = qFromLittleEndian<float>(bytes + at + 4 * c);
    g->colours.push_back(colour);
  }
  if (!g->colours.empty()) g->colours.resize(positions.size(), g->colours.back());
  const auto* indices = reinterpret_cast<const uchar*>(indexData.constData());
  for (qsizetype at = 0; at + 4 <= indexData.size(); at += 4) {
    const auto index = qFromLittleEndian<qint32>(indices + at);
    if (index < 0 || size_t(index) >= positions.size())
      throw OutOfBoundsException(QStringLiteral("A mesh index (%1) lies outside its %2 corners.")
                                     .arg(index)
                                     .arg(positions.size()));
    g->indices.push_back(quint32(index));
  }
  g->texCoords.resize(positions.size());
  return g;
}

}  // namespace Scene3D
