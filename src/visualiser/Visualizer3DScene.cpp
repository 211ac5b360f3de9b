// The visualiser's scene: the fixed CIELAB frame, the colour markers, the camera and the shake
// that finds a marker.
#include <QtMath>
#include <cmath>

#include "colour/CMLab.h"
#include "colour/T7NCMScreen.h"
#include "controls/ResourcePictures.h"
#include "visualiser/SceneView.h"
#include "visualiser/Visualizer3D.h"

using namespace Scene3D;

namespace {

constexpr double kNear = 10;
constexpr double kFar = 12000;
constexpr double kCameraDistance = 300;
// Sine and cosine of 45 degrees. A quaternion holds half the angle, so this value in one axis and
// in w makes a quarter turn about that axis.
constexpr float kQuarter = 0.7071f;
constexpr double kShakeStep = 2;
// One round is six moves, 0.24 seconds; the two rounds of a shake take about half a second.
constexpr double kShakeSeconds = 0.04;
constexpr int kShakeRounds = 2;
constexpr int kPictureSide = 512;

// A scene position of a Lab value: x = a*, y = L*, z = -b*.
QVector3D scenePosition(const CMLab& lab) { return {float(lab.a()), float(lab.L()), float(-lab.b())}; }

NodePtr pictureNode(const QIcon& picture, double width, double height) {
  auto plane = Geometry::plane(width, height);
  plane->material.picture = picture.pixmap(QSize(kPictureSide, kPictureSide)).toImage();
  return Node::create(plane);
}

// QQuaternion takes the scalar part first, while the turns here are written x, y, z, w; this puts
// them in order.
QQuaternion quaternion(float x, float y, float z, float w) { return QQuaternion(w, x, y, z); }

}  // namespace

void Visualizer3D::RenderScene() {
  // This node stays at the origin. It carries the axis tubes and is also the target that the
  // camera and the spot light aim at, so moving it would move both.
  AxisNode = Node::create();
  const NodePtr& root = MyScene->rootNode();
  root->addChild(AxisNode);

  auto ambient = Node::create();
  ambient->light = std::make_shared<Light>();
  ambient->light->colour = {0.6f, 0.6f, 0.6f, 1};
  root->addChild(ambient);

  auto spot = Node::create();
  spot->light = std::make_shared<Light>();
  spot->light->type = Light::Type::Spot;
  spot->light->spotInnerAngle = 30;
  spot->light->spotOuterAngle = 70;
  spot->light->castsShadow = false;
  spot->light->shadowFar = 400;
  spot->light->shadowFromBackFaces = true;
  spot->setPosition({0, 380, 0});
  root->addChild(spot);

  addAxisTubes();
  addGuidePlanes();
  addAxisLabels();

  // The camera built first and the spot light always aim at the origin.
  const auto lookAtOrigin = Constraint::lookAt(AxisNode, true);
  // BuildDefaultcamera must have run before this point. The check comes after the nodes were
  // added, so a throw leaves the scene partly filled.
  if (!CameraNode) throw NilObjectException(QStringLiteral("The visualiser's scene has no camera to aim."));
  CameraNode->setConstraints({lookAtOrigin});
  spot->setConstraints({lookAtOrigin});
}

void Visualizer3D::addAxisTubes() {
  struct Tube {
    double height;
    QVector4D colour;
    QVector3D position;
    QQuaternion turn;
  };
  // An unturned tube stands along y. A quarter turn about z lays it along x, and one about x lays
  // it along z.
  const QQuaternion alongX = quaternion(0, 0, kQuarter, kQuarter);
  const QQuaternion alongZ = quaternion(kQuarter, 0, 0, kQuarter);
  // Position is a tube's centre, so the grey one covers L* 0 to 100, and each coloured one runs
  // 128 outwards from the middle at L* 50. As z is -b*, the blue tube at z = 64 is negative b* and
  // the yellow one at -64 positive b*.
  const Tube tubes[] = {{100, {0.5f, 0.5f, 0.5f, 1}, {0, 50, 0}, {}},
                        {128, {1, 0, 0, 1}, {64, 50, 0}, alongX},
                        {128, {0, 1, 0, 1}, {-64, 50, 0}, alongX},
                        {128, {0, 0, 1, 1}, {0, 50, 64}, alongZ},
                        {128, {1, 1, 0, 1}, {0, 50, -64}, alongZ}};
  for (const Tube& tube : tubes) {
    auto shape = Geometry::tube(0.25, 0.5, tube.height);
    shape->material.diffuse = tube.colour;
    auto node = Node::create(shape);
    node->setPosition(tube.position);
    // The tube's own centre is passed along with the turn, so that it turns in place rather than
    // swinging round the origin.
    if (!tube.turn.isIdentity()) node->rotateBy(tube.turn, tube.position);
    AxisNode->addChild(node);
  }
}

void Visualizer3D::addGuidePlanes() {
  // The picture is 256 wide, matching the two 128 tubes on each axis. Both planes lie five units
  // beyond the L* range, at -5 and 105, clear of the ends of the grey tube. The angles are in
  // radians.
  BottomFace = pictureNode(abAxisFromTop(), 256, 256);
  BottomFace->setEulerAngles({float(-M_PI_2), 0, 0});
  BottomFace->setPosition({0, -5, 0});
  MyScene->rootNode()->addChild(BottomFace);
  TopFace = pictureNode(abAxisFromBottom(), 256, 256);
  TopFace->setEulerAngles({float(M_PI_2), 0, 0});
  TopFace->setPosition({0, 105, 0});
  MyScene->rootNode()->addChild(TopFace);
}

void Visualizer3D::addAxisLabels() {
  struct Label {
    NodePtr Visualizer3D::*property;
    QIcon picture;
    QVector3D position;
    float turn;  // about y
  };
  // Positive b* sits at negative z, as everywhere in this scene. At 350 the labels are well
  // outside the tubes, which end at 128.
  const Label labels[] = {{&Visualizer3D::bPlus, BStar(), {0, 50, -350}, 0},
                          {&Visualizer3D::bMinus, NegativeBStar(), {0, 50, 350}, float(M_PI)},
                          {&Visualizer3D::aPlus, aStarImage(), {350, 50, 0}, float(-M_PI_2)},
                          {&Visualizer3D::aMinus, NegativeAStar(), {-350, 50, 0}, float(M_PI_2)}};
  const Constraints facingCamera{Constraint::billboard()};
  for (const Label& label : labels) {
    auto node = pictureNode(label.picture, 256, 100);
    node->setPosition(label.position);
    node->setEulerAngles({0, label.turn, 0});
    MyScene->rootNode()->addChild(node);
    // Stores the node in the window's own member named in the table, so a new label needs both a
    // row here and a member.
    this->*label.property = node;
    node->setConstraints(facingCamera);
  }
}

void Visualizer3D::AddLabValues(const std::shared_ptr<CMLab>& lab, int kind) {
  // Both checks come before anything is changed, so a throw leaves the marker lists and the scene
  // as they were.
  if (kind != 1 && kind != 2) throw NilObjectException(QStringLiteral("There is no marker of kind %1.").arg(kind));
  QList<NodePtr>& markers = kind == 1 ? sourceColors : destinationColours;
  if (!lab) throw NilObjectException(QStringLiteral("A marker needs a Lab value."));
  // A value that has no place in the space keeps its entry, so rows and markers stay aligned.
  if (!std::isfinite(lab->L()) || !std::isfinite(lab->a()) || !std::isfinite(lab->b())) {
    markers << nullptr;
    return;
  }
  auto shape = kind == 1 ? Geometry::sphere(kSphereRadius) : Geometry::roundedBox(kBoxEdge, kBoxEdge, kBoxEdge, kBoxRounding);
  const QColor screen = T7NCM::ScreenSimulation(lab);
  // Scales 0 to 255 down to 0 to 1: a red of 51 becomes 0.2. Alpha is always 1, so markers stay
  // opaque whatever the slider says.
  shape->material.diffuse = {float(screen.red() / 255.0), float(screen.green() / 255.0), float(screen.blue() / 255.0), 1};
  auto node = Node::create(shape);
  markers << node;
  // For example L* 50, a* 20, b* -30 is placed at (20, 50, 30).
  node->setPosition(scenePosition(*lab));
  MyScene->rootNode()->addChild(node);
}

// Each call adds a new camera node and makes the view look through it. Constraints set on an
// earlier camera stay with that one and are not carried over.
void Visualizer3D::BuildDefaultcamera() {
  CameraNode = Node::create();
  CameraNode->camera = std::make_shared<Camera>();
  CameraNode->camera->zNear = kNear;
  CameraNode->camera->zFar = kFar;
  MyView->setPointOfView(CameraNode);
  MyView->setAllowsCameraControl(true);
  MyScene->rootNode()->addChild(CameraNode);
  // The first camera of a window stands at height 100, every later one at 50.
  const double height = once ? 50 : 100;
  once = true;
  CameraNode->setPosition({0, float(height), float(kCameraDistance)});
}

void Visualizer3D::resetPosition() {
  // zoomOffset has to go back together with the camera, because the Space key moves by 100 -
  // zoomOffset: after two presses of Up it is 60, and Space moves the camera back by 40.
  zoomOffset = 100;
  BuildDefaultcamera();
}

void Visualizer3D::Wiggle(const NodePtr& node) {
  // Callers look markers up by row and may pass an empty one, for a row without a marker or an
  // index out of range.
  if (!node) return;
  std::vector<std::shared_ptr<Action>> moves;
  // Each step along an axis is followed by its opposite, so the moves add up to zero and the
  // marker ends where its Lab value put it.
  for (const QVector3D& axis : {QVector3D(1, 0, 0), QVector3D(0, 1, 0), QVector3D(0, 0, 1)}) {
    moves.push_back(Action::moveBy(axis * float(kShakeStep), kShakeSeconds));
    moves.push_back(Action::moveBy(axis * float(-kShakeStep), kShakeSeconds));
  }
  node->runAction(Action::repeat(Action::sequence(std::move(moves)), kShakeRounds));
}
