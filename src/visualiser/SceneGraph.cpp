/*
 * Keeps a tree of nodes, plays timed moves on them and works out where each one stands when drawn.
 * A change to a node climbs to the top of its tree through touch and calls the listener there.
 * Scene::advance walks the tree and lets each node play its actions, which move it through the
 * ordinary setters and so notify in the same way. Constraints leave the stored orientation alone:
 * resolvedTransform applies them afresh on each call, from the root down.
 */
#include "visualiser/SceneGraph.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace Scene3D {

QMatrix4x4 Camera::projection(double aspect) const {
  QMatrix4x4 matrix;
  // An aspect of zero or less, as from a view without a size yet, counts as square.
  matrix.perspective(float(fieldOfView), float(aspect > 0 ? aspect : 1), float(zNear), float(zFar));
  return matrix;
}

// The target is held weakly, so a constraint does not keep its node alive; once the target is
// gone, `constrained` skips the constraint.
std::shared_ptr<Constraint> Constraint::lookAt(const NodePtr& target, bool gimbalLock) {
  auto constraint = std::make_shared<Constraint>();
  constraint->kind = Kind::LookAt;
  constraint->target = target;
  constraint->gimbalLock = gimbalLock;
  return constraint;
}

// Relies on Billboard being the default kind of a Constraint.
std::shared_ptr<Constraint> Constraint::billboard() { return std::make_shared<Constraint>(); }

// --- Actions -------------------------------------------------------------------------------

namespace {

// Adds a share of the delta to the current position instead of setting a computed one, so several
// moves on one node add up. With a duration of 2, the stretch 0.5 to 1 adds a quarter of the
// delta.
class MoveBy : public Action {
public:
  MoveBy(const QVector3D& delta, double duration) : mDelta(delta), mDuration(duration) {}
  double duration() const override { return mDuration; }
  void apply(Node& node, double from, double to) const override {
    // Linear timing; a zero duration moves the whole way at once.
    const double share = mDuration > 0 ? (std::min(to, mDuration) - std::min(from, mDuration)) / mDuration
                                       : (from <= 0 && to >= 0 ? 1.0 : 0.0);
    if (share != 0) node.setPosition(node.position() + mDelta * float(share));
  }

private:
  QVector3D mDelta;
  double mDuration;
};

// Hands each part of a timeline the stretch of [from, to] that falls into its own span.
void applySpan(const Action& part, Node& node, double start, double from, double to) {
  const double end = start + part.duration();
  // Clips the stretch to the part's span. A part that starts at 2 and lasts 3, given 1 to 4, gets
  // a = 2 and b = 4, so it plays 0 to 2 of its own time.
  const double a = std::max(from, start), b = std::min(to, end);
  if (b > a || (part.duration() == 0 && from <= start && to >= start && to > from))
    part.apply(node, a - start, b - start);
}

// Plays its parts end to end: each starts where the durations before it add up to, so one long
// step can finish a part and begin the next.
class Sequence : public Action {
public:
  explicit Sequence(std::vector<std::shared_ptr<Action>> actions) : mActions(std::move(actions)) {}
  double duration() const override {
    double total = 0;
    for (const auto& action : mActions) total += action->duration();
    return total;
  }
  void apply(Node& node, double from, double to) const override {
    double start = 0;
    for (const auto& action : mActions) {
      applySpan(*action, node, start, from, to);
      start += action->duration();
    }
  }

private:
  std::vector<std::shared_ptr<Action>> mActions;
};

// Each round is a span of its own. With an action of duration 2 and a stretch from 3 to 5, round 1
// plays 1 to 2 and round 2 plays 0 to 1. A negative count becomes 0, which plays nothing.
class Repeat : public Action {
public:
  Repeat(std::shared_ptr<Action> action, int count) : mAction(std::move(action)), mCount(std::max(count, 0)) {}
  double duration() const override { return mAction->duration() * mCount; }
  void apply(Node& node, double from, double to) const override {
    for (int round = 0; round < mCount; ++round) applySpan(*mAction, node, round * mAction->duration(), from, to);
  }

private:
  std::shared_ptr<Action> mAction;
  int mCount;
};

}  // namespace

std::shared_ptr<Action> Action::moveBy(const QVector3D& delta, double duration) {
  return std::make_shared<MoveBy>(delta, duration);
}
std::shared_ptr<Action> Action::sequence(std::vector<std::shared_ptr<Action>> actions) {
  return std::make_shared<Sequence>(std::move(actions));
}
std::shared_ptr<Action> Action::repeat(std::shared_ptr<Action> action, int count) {
  return std::make_shared<Repeat>(std::move(action), count);
}

// --- Nodes ---------------------------------------------------------------------------------

NodePtr Node::create(std::shared_ptr<Geometry> geometry) {
  // The constructor is private, so std::make_shared cannot reach it.
  NodePtr node(new Node);
  node->geometry = std::move(geometry);
  return node;
}

// Only the topmost node's `changed` is called; one set on a node further down stays silent while
// that node has a parent.
void Node::touch() {
  Node* top = this;
  while (top->mParent) top = top->mParent;
  if (top->changed) top->changed();
}

void Node::setPosition(const QVector3D& position) {
  mPosition = position;
  touch();
}

// Keeps the angles as given beside the quaternion made from them. The other ways of turning the
// node do not update them, so eulerAngles() returns what was last set here.
void Node::setEulerAngles(const QVector3D& radians) {
  mEuler = radians;
  mOrientation = QQuaternion::fromEulerAngles(qRadiansToDegrees(radians.x()), qRadiansToDegrees(radians.y()),
                                              qRadiansToDegrees(radians.z()));
  touch();
}

void Node::setOrientation(const QQuaternion& orientation) {
  mOrientation = orientation.normalized();
  touch();
}

void Node::rotateBy(const QQuaternion& rotation, const QVector3D& aroundPoint) {
  const QQuaternion unit = rotation.normalized();
  // Swings the position around the point as well as turning the node: 90 degrees about +y around
  // the origin takes (1, 0, 0) to (0, 0, -1).
  mPosition = aroundPoint + unit.rotatedVector(mPosition - aroundPoint);
  // Multiplying from the left turns about the parent's axes, not the node's own. Normalizing stops
  // rounding errors from building up over many small turns.
  mOrientation = (unit * mOrientation).normalized();
  touch();
}

void Node::setOpacity(double opacity) {
  mOpacity = opacity;
  touch();
}

double Node::effectiveOpacity() const {
  double opacity = mOpacity;
  for (const Node* up = mParent; up; up = up->mParent) opacity *= up->mOpacity;
  return opacity;
}

void Node::addChild(const NodePtr& child) {
  // A node has one parent: adding it again moves it to the end of this node's children.
  const NodePtr keep = child;
  // Leaving the old parent first keeps the node from being listed twice, and notifies the tree it
  // leaves.
  child->removeFromParent();
  child->mParent = this;
  mChildren.push_back(child);
  touch();
}

// The caller needs a NodePtr of its own, because the parent's list may hold the last other one and
// the node is still written to after the erase.
void Node::removeFromParent() {
  Node* parent = mParent;
  if (!parent) return;
  auto& siblings = parent->mChildren;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const NodePtr& n) { return n.get() == this; }),
                 siblings.end());
  mParent = nullptr;
  // Notified through the saved parent, as this node no longer leads up to that tree.
  parent->touch();
}

void Node::setConstraints(Constraints constraints) {
  mConstraints = std::move(constraints);
  touch();
}

QMatrix4x4 Node::localTransform() const {
  QMatrix4x4 matrix;
  // Translating before rotating in the matrix means that points are turned about the node's own
  // origin first and then moved.
  matrix.translate(mPosition);
  matrix.rotate(mOrientation);
  return matrix;
}

QMatrix4x4 Node::worldTransform() const {
  return mParent ? mParent->worldTransform() * localTransform() : localTransform();
}

QVector3D Node::worldPosition() const { return worldTransform().map(QVector3D()); }

void Node::runAction(std::shared_ptr<Action> action) {
  if (!action) return;
  mRunning.push_back({std::move(action), 0});
  touch();
}

void Node::advanceActions(double seconds) {
  for (Running& running : mRunning) {
    // Stops at the end of the action, so a late timer tick cannot overshoot: at 0.9 of a duration
    // of 1, a step of 0.5 plays only 0.9 to 1.
    const double until = std::min(running.elapsed + seconds, running.action->duration());
    running.action->apply(*this, running.elapsed, until);
    running.elapsed = until;
  }
  // A move of zero duration meets this test after its first apply, which has already moved the
  // whole way.
  std::erase_if(mRunning, [](const Running& r) { return r.elapsed >= r.action->duration(); });
}

// --- Scene ---------------------------------------------------------------------------------

Scene::Scene() : mRoot(Node::create()) {}

namespace {

template <typename Visit>
void walk(const NodePtr& node, const Visit& visit) {
  visit(*node);
  // Walked on a copy, so that a visit that changes the tree cannot invalidate the walk.
  const std::vector<NodePtr> children = node->children();
  for (const NodePtr& child : children) walk(child, visit);
}

}  // namespace

void Scene::advance(double seconds) {
  walk(mRoot, [seconds](Node& node) {
    if (node.hasActions()) node.advanceActions(seconds);
  });
}

namespace {

bool anyActions(const Node& node) {
  if (node.hasActions()) return true;
  return std::any_of(node.children().begin(), node.children().end(),
                     [](const NodePtr& child) { return anyActions(*child); });
}

}  // namespace

// Only read: the tree is walked as it stands, without the copies that `walk` makes.
bool Scene::hasRunningActions() const { return anyActions(*mRoot); }

// Replaces the listener set before; an empty function turns notification off, since touch tests
// it.
void Scene::setChangeListener(std::function<void()> listener) { mRoot->changed = std::move(listener); }

QQuaternion lookRotation(const QVector3D& from, const QVector3D& to) {
  const QVector3D forward = (to - from).normalized();
  // Both points coincide, so there is no direction: the identity orientation is returned.
  if (forward.isNull()) return {};
  // Straight up or down the world's up axis has no roll to keep: take -z as up instead.
  const QVector3D up = std::abs(QVector3D::dotProduct(forward, QVector3D(0, 1, 0))) > 0.9999f ? QVector3D(0, 0, -1)
                                                                                               : QVector3D(0, 1, 0);
  const QVector3D back = -forward;
  // Looking from the origin to (0, 0, -5), back is +z and up is +y, so right comes out as +x and
  // the result is the identity.
  const QVector3D right = QVector3D::crossProduct(up, back).normalized();
  const QVector3D trueUp = QVector3D::crossProduct(back, right);
  return QQuaternion::fromAxes(right, trueUp, back);
}

// The parent is resolved with its constraints first, so a child moves along when its parent is
// turned toward something.
QMatrix4x4 Scene::resolvedTransform(const Node& node, const Node* pointOfView) {
  const QMatrix4x4 parent = node.parent() ? resolvedTransform(*node.parent(), pointOfView) : QMatrix4x4();
  return constrained(node, parent * node.localTransform(), pointOfView);
}

// Each constraint that applies keeps the position but replaces the whole orientation, including
// what the ancestors gave; with several, the last one decides.
QMatrix4x4 Scene::constrained(const Node& node, const QMatrix4x4& placed, const Node* pointOfView) {
  QMatrix4x4 world = placed;
  for (const auto& constraint : node.constraints()) {
    const QVector3D at = world.map(QVector3D());
    QQuaternion turn;
    if (constraint->kind == Constraint::Kind::LookAt) {
      const auto target = constraint->target.lock();
      if (!target) continue;
      // The target is resolved with its own constraints, so its place must not depend on this
      // node, or the recursion would not end.
      turn = lookRotation(at, resolvedTransform(*target, pointOfView).map(QVector3D()));
    } else {
      if (!pointOfView || pointOfView == &node) continue;
      // Without a point of view, billboards above the camera are skipped, which keeps the camera
      // from being resolved in terms of itself.
      const QMatrix4x4 eye = resolvedTransform(*pointOfView, nullptr);
      // Facing the camera: the node takes the camera's own turn, its front toward the eye.
      turn = QQuaternion::fromRotationMatrix(eye.normalMatrix());
    }
    world = QMatrix4x4();
    world.translate(at);
    world.rotate(turn);
  }
  return world;
}

}  // namespace Scene3D
