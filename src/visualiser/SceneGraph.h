#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QMatrix4x4>
#include <QQuaternion>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>
#include <functional>
#include <memory>
#include <vector>

// The visualiser's small scene layer: nodes in a tree with shapes, lights, a camera, constraints
// and timed moves. It is plain data and arithmetic, drawn by SceneView and tested without any
// graphics context. Angles are radians, colours 0 to 1.
namespace Scene3D {

class Node;
using NodePtr = std::shared_ptr<Node>;

// The first (and only) material of a shape: a colour or a picture as its diffuse content.
struct Material {
  QVector4D diffuse{1, 1, 1, 1};
  QImage picture;  // drawn in place of the colour when set
};

// Triangles with one normal and, for meshes, one colour per corner. Shapes made by the
// factories share one key per size, so the view uploads each size once. Spheres and boxes also
// carry a version with fewer triangles (which may carry a lighter one again) that the view draws
// in their place where they come out only a few pixels wide.
struct Geometry {
  enum class Kind { Sphere, RoundedBox, Tube, Plane, Mesh };
  Kind kind = Kind::Mesh;
  QString shapeKey;  // equal keys: equal vertices (empty for meshes)
  std::vector<QVector3D> positions;
  std::vector<QVector3D> normals;
  std::vector<QVector4D> colours;  // per corner; empty: the material's diffuse
  std::vector<QVector2D> texCoords;
  std::vector<quint32> indices;
  Material material;
  std::shared_ptr<const Geometry> distant;  // the same shape with fewer triangles, or none

  static std::shared_ptr<Geometry> sphere(double radius);
  // A box whose edges and corners are rounded with `chamfer`.
  static std::shared_ptr<Geometry> roundedBox(double width, double height, double length, double chamfer);
  // A hollow cylinder along local y, centred on the node, closed by rings at both ends.
  static std::shared_ptr<Geometry> tube(double innerRadius, double outerRadius, double height);
  // A one-sided rectangle facing local +z, its picture upright (top toward +y).
  static std::shared_ptr<Geometry> plane(double width, double height);
  // Triangles from a facet's sources: positions, normals, a colour buffer of `colourStride`-byte
  // records of four little-endian 32-bit floats and an index buffer of little-endian 32-bit
  // integers. Indices outside the positions are an OutOfBoundsException.
  static std::shared_ptr<Geometry> mesh(const std::vector<QVector3D>& positions, const std::vector<QVector3D>& normals,
                                        const QByteArray& colourData, int colourStride, const QByteArray& indexData);
};

struct Light {
  enum class Type { Ambient, Spot };
  Type type = Type::Ambient;
  QVector4D colour{1, 1, 1, 1};
  double spotInnerAngle = 0;  // full opening angles in degrees
  double spotOuterAngle = 45;
  bool castsShadow = false;
  double shadowFar = 0;
  bool shadowFromBackFaces = false;
};

struct Camera {
  double zNear = 1;
  double zFar = 100;
  double fieldOfView = 60;  // vertical, degrees
  QMatrix4x4 projection(double aspect) const;
};

// Turns a node toward something each time the scene is drawn.
struct Constraint {
  enum class Kind { LookAt, Billboard };
  Kind kind = Kind::Billboard;
  std::weak_ptr<Node> target;  // look-at only
  bool gimbalLock = false;
  static std::shared_ptr<Constraint> lookAt(const NodePtr& target, bool gimbalLock);
  static std::shared_ptr<Constraint> billboard();
};
using Constraints = std::vector<std::shared_ptr<Constraint>>;

// A timed change of a node, played by the scene's clock. `apply` adds what happens between two
// moments of the action's own time (0 to duration).
class Action {
public:
  virtual ~Action() = default;
  virtual double duration() const = 0;
  virtual void apply(Node& node, double from, double to) const = 0;

  static std::shared_ptr<Action> moveBy(const QVector3D& delta, double duration);
  static std::shared_ptr<Action> sequence(std::vector<std::shared_ptr<Action>> actions);
  static std::shared_ptr<Action> repeat(std::shared_ptr<Action> action, int count);
};

class Node : public std::enable_shared_from_this<Node> {
public:
  static NodePtr create(std::shared_ptr<Geometry> geometry = nullptr);

  QVector3D position() const { return mPosition; }
  void setPosition(const QVector3D& position);
  QVector3D eulerAngles() const { return mEuler; }
  void setEulerAngles(const QVector3D& radians);
  QQuaternion orientation() const { return mOrientation; }
  void setOrientation(const QQuaternion& orientation);
  // Turns the node by `rotation` about a point of its parent's space.
  void rotateBy(const QQuaternion& rotation, const QVector3D& aroundPoint);
  double opacity() const { return mOpacity; }
  void setOpacity(double opacity);
  // The node's opacity times that of every ancestor.
  double effectiveOpacity() const;

  void addChild(const NodePtr& child);
  void removeFromParent();
  Node* parent() const { return mParent; }
  const std::vector<NodePtr>& children() const { return mChildren; }

  std::shared_ptr<Geometry> geometry;
  std::shared_ptr<Light> light;
  std::shared_ptr<Camera> camera;
  void setConstraints(Constraints constraints);
  const Constraints& constraints() const { return mConstraints; }

  // The node's own transform (position, then orientation) and the product with its ancestors'.
  // Constraints are applied by the scene when it is drawn, not here.
  QMatrix4x4 localTransform() const;
  QMatrix4x4 worldTransform() const;
  QVector3D worldPosition() const;

  void runAction(std::shared_ptr<Action> action);
  bool hasActions() const { return !mRunning.empty(); }
  // Moves every running action on by `seconds`; finished ones are dropped.
  void advanceActions(double seconds);

  // Called by every change below the root; the scene installs it on its root.
  std::function<void()> changed;

private:
  Node() = default;
  void touch();

  struct Running {
    std::shared_ptr<Action> action;
    double elapsed = 0;
  };

  QVector3D mPosition;
  QVector3D mEuler;
  QQuaternion mOrientation;
  double mOpacity = 1;
  Node* mParent = nullptr;
  std::vector<NodePtr> mChildren;
  Constraints mConstraints;
  std::vector<Running> mRunning;
};

// A scene: its root node and the clock of its actions.
class Scene {
public:
  Scene();
  const NodePtr& rootNode() const { return mRoot; }
  // Plays every action in the tree on by `seconds`; the view calls it from its animation timer
  // and tests call it to step the motion.
  void advance(double seconds);
  bool hasRunningActions() const;
  // Called whenever a node of the tree changed.
  void setChangeListener(std::function<void()> listener);

  // The world transform of a node with the constraints of it and its ancestors applied, as the
  // view draws it from `pointOfView`.
  static QMatrix4x4 resolvedTransform(const Node& node, const Node* pointOfView);
  // `world` (the node's transform under its resolved parent) turned by the node's constraints.
  static QMatrix4x4 constrained(const Node& node, const QMatrix4x4& world, const Node* pointOfView);

private:
  NodePtr mRoot;
};

// The orientation whose local -z points from `from` to `to`, with its up toward world +y (or,
// looking straight up or down, toward world -z) so that it never rolls or becomes undefined.
QQuaternion lookRotation(const QVector3D& from, const QVector3D& to);

}  // namespace Scene3D
