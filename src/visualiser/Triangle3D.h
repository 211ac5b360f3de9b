#pragma once

#include <QByteArray>
#include <QList>
#include <QVector3D>
#include <memory>

#include "visualiser/SceneGraph.h"

class CMLab;

// One triangular facet of a gamut solid: three Lab corners (clipped in place, shared with the
// caller) shown at their scene positions x = a*, y = L*, z = -b*, each corner in its own screen
// colour, lit with the facet's one normal and drawn from its front only (the side from which the
// corners run counter-clockwise).
class Triangle3D {
public:
  // Clips and keeps the first three corners and builds `node`, not attached to any parent. A
  // missing corner list or entry is a NilObjectException, fewer than three corners an
  // OutOfBoundsException, each after the corners before it were clipped and kept. A facet
  // without area gets a node without a shape: it shows nothing, rather than being lit with an
  // undefined normal.
  void Constructor(const QList<std::shared_ptr<CMLab>>* corners);

  // (a x b), (p2 - p1) x (p3 - p1) made a unit vector, and v divided by its length in place; a
  // zero vector comes out with not-a-number components.
  static QVector3D CrossProduct(const QVector3D& a, const QVector3D& b);
  static QVector3D GetSurfaceNormal(const QVector3D& p1, const QVector3D& p2, const QVector3D& p3);
  static void Normalize(QVector3D& v);

  Scene3D::NodePtr node;
  QList<std::shared_ptr<CMLab>> Vertex;
  // The buffers the facet's shape was made from: three records of red, green, blue and alpha as
  // little-endian 32-bit floats, and the indices 0, 1, 2 as little-endian 32-bit integers.
  QByteArray ColourData;
  QByteArray IndexData;
};
