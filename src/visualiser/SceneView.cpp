#include "visualiser/SceneView.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLWidget>
#include <QResizeEvent>
#include <map>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>

using namespace Scene3D;

namespace {

constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, colour 4, texture 2
constexpr int kFrameMs = 16;
// The camera turns about the middle of the L* axis, where the colours gather.
const QVector3D kPivot(0, 50, 0);
constexpr double kDegreesPerPixel = 0.4;
constexpr double kUnitsPerWheelStep = 10;

// The node's transform and opacity come as attributes: one value for a single shape, or one per
// instance when many nodes share a shape. Nodes are only moved and turned, never scaled, so the
// turning part of the transform also turns the normals.
const char* kVertexShader = R"(
attribute vec3 position;
attribute vec3 normal;
attribute vec4 colour;
attribute vec2 uv;
attribute mat4 model;
attribute float nodeOpacity;
uniform mat4 viewProjection;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec4 cornerColour;
varying vec2 texCoord;
varying float opacity;
void main() {
  vec4 world = model * vec4(position, 1.0);
  worldPosition = world.xyz;
  worldNormal = mat3(model[0].xyz, model[1].xyz, model[2].xyz) * normal;
  cornerColour = colour;
  texCoord = uv;
  opacity = nodeOpacity;
  gl_Position = viewProjection * world;
}
)";

// Ambient light, one spot light with a soft cone edge, and a light at the eye when the scene
// asks for the default lighting.
const char* kFragmentShader = R"(
uniform vec3 ambient;
uniform bool spotOn;
uniform vec3 spotPosition;
uniform vec3 spotDirection;
uniform vec3 spotColour;
uniform float cosInner;
uniform float cosOuter;
uniform bool headlight;
uniform vec3 eye;
uniform bool textured;
uniform sampler2D picture;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec4 cornerColour;
varying vec2 texCoord;
varying float opacity;
void main() {
  vec4 base = textured ? texture2D(picture, texCoord) : cornerColour;
  vec3 n = normalize(worldNormal);
  vec3 light = ambient;
  if (spotOn) {
    vec3 toLight = normalize(spotPosition - worldPosition);
    float cone = smoothstep(cosOuter, cosInner, dot(-toLight, spotDirection));
    light += spotColour * max(dot(n, toLight), 0.0) * cone;
  }
  if (headlight) light += vec3(max(dot(n, normalize(eye - worldPosition)), 0.0));
  gl_FragColor = vec4(min(base.rgb * light, vec3(1.0)), base.a * opacity);
}
)";

}  // namespace

// The OpenGL surface that fills the view and draws its scene. Each shape is uploaded once and
// kept; the nodes that share a shape (the markers) are drawn together, one instance each, from
// a buffer of their transforms, colours and opacities refilled every frame.
class SceneView::Canvas : public QOpenGLWidget, protected QOpenGLExtraFunctions {
public:
  explicit Canvas(SceneView* view) : QOpenGLWidget(view), mView(*view) {
    setFocusPolicy(Qt::NoFocus);  // keys go to the view; pointer events pass up to it
  }
  ~Canvas() override {
    // The context goes with the base class; it must not call back into this half-destroyed one.
    if (context()) disconnect(context(), nullptr, this, nullptr);
    releaseGl();
  }

protected:
  void initializeGL() override;
  void paintGL() override;

private:
  struct GpuMesh {
    std::weak_ptr<const Geometry> owner;  // meshes only: rebuilt when their geometry is gone
    GLuint vertices = 0;
    GLuint indices = 0;
    int count = 0;
    bool cornerColours = false;
    bool shared = false;  // a factory shape, drawn by many nodes
    QVector3D centre;     // of its corners, for ordering translucent shapes
    float radius = 0;     // of the sphere about the centre that holds every corner
  };
  struct DrawItem {
    const Node* node;
    GpuMesh* mesh;
    QMatrix4x4 world;
    float opacity;
    float depth;  // distance from the eye, for blending back to front
    int order;    // in the tree, for shapes at the same distance
    bool textured;
  };
  struct Uniforms {
    GLint viewProjection, ambient, spotOn, spotPosition, spotDirection, spotColour, cosInner, cosOuter, headlight,
        eye, textured, picture;
  };

  void collect(const NodePtr& node, const QMatrix4x4& parent);
  void collectLights(const NodePtr& node, const QMatrix4x4& parent, QVector3D& ambient, bool& spot, bool& anyLight);
  GpuMesh& meshOf(const std::shared_ptr<const Geometry>& geometry);
  GpuMesh* drawnMesh(const Node& node, const QMatrix4x4& world);
  void dropMesh(GpuMesh& mesh);
  GLuint textureOf(const QImage& picture);
  GLuint compile(GLenum kind, const char* source);
  bool buildProgram();
  void setVector(GLint location, const QVector3D& value);
  void setLights();
  void bindMesh(const GpuMesh& mesh);
  void drawOne(const DrawItem& item);
  void drawInstances(const DrawItem* first, const DrawItem* last);
  void drawInOrder(const DrawItem* first, const DrawItem* last);
  void drawItems();
  void releaseGl();

  SceneView& mView;
  GLuint mProgram = 0;  // 0: not built (the shaders failed)
  Uniforms mUniforms{};
  bool mInstancing = false;  // the context draws instances (OpenGL 3.3, OpenGL ES 3)
  GLuint mInstanceBuffer = 0;
  std::map<QString, GpuMesh> mShapes;
  std::map<const Geometry*, GpuMesh> mMeshes;
  std::map<qint64, GLuint> mTextures;
  // Kept from frame to frame, so that drawing allocates nothing once the scene has settled.
  std::vector<DrawItem> mItems;
  std::vector<float> mInstanceData;
  QVector3D mEye;              // this frame's eye
  float mPixelsPerUnit = 0;    // how many pixels one unit at one unit from the eye covers
};

bool SceneView::openGLAvailable() {
  static const bool available = [] {
    QOpenGLContext probe;
    return probe.create();
  }();
  return available;
}

SceneView::SceneView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  mClock.setInterval(kFrameMs);
  connect(&mClock, &QTimer::timeout, this, &SceneView::tick);
  if (openGLAvailable())
    mCanvas = new Canvas(this);
  else
    qWarning("This display offers no OpenGL: the 3D view stays empty.");
}

SceneView::~SceneView() {
  if (mScene) mScene->setChangeListener({});
}

bool SceneView::isValid() const { return mCanvas && mCanvas->isValid(); }

QImage SceneView::grabFramebuffer() { return mCanvas ? mCanvas->grabFramebuffer() : QImage(); }

void SceneView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (mCanvas) mCanvas->setGeometry(rect());
}

void SceneView::redraw() {
  if (mCanvas && !mStopped) mCanvas->update();
}

void SceneView::setScene(std::shared_ptr<Scene> scene) {
  if (mScene) mScene->setChangeListener({});
  mScene = std::move(scene);
  if (mScene) mScene->setChangeListener([this] { sceneChanged(); });
  sceneChanged();
}

void SceneView::setBackgroundColor(const QColor& colour) {
  mBackground = colour;
  redraw();
}

void SceneView::setAutoenablesDefaultLighting(bool on) {
  mDefaultLighting = on;
  redraw();
}

void SceneView::setPointOfView(const NodePtr& node) {
  mPointOfView = node;
  redraw();
}

void SceneView::translateInCameraSpace(const QVector3D& offset) {
  if (!mPointOfView) return;
  mPointOfView->setPosition(mPointOfView->position() + mPointOfView->orientation().rotatedVector(offset));
}

void SceneView::stop() {
  mStopped = true;
  mClock.stop();
  if (mScene) mScene->setChangeListener({});
}

void SceneView::sceneChanged() {
  if (mStopped) return;
  redraw();
  // Whether an action has started is asked once the changes of this turn of the event loop are
  // in: a walk over the whole scene for each of thousands of markers added would slow opening.
  if (mClock.isActive() || mActionCheckPending) return;
  mActionCheckPending = true;
  QTimer::singleShot(0, this, [this] {
    mActionCheckPending = false;
    if (!mScene || mStopped || mClock.isActive() || !mScene->hasRunningActions()) return;
    mSinceTick.start();
    mClock.start();
  });
}

void SceneView::tick() {
  if (!mScene || mStopped) return mClock.stop();
  mScene->advance(mSinceTick.restart() / 1000.0);
  if (!mScene->hasRunningActions()) mClock.stop();
  redraw();
}

// --- Camera --------------------------------------------------------------------------------

QMatrix4x4 SceneView::viewProjection() const {
  const Camera fallback;
  const Camera& camera = mPointOfView && mPointOfView->camera ? *mPointOfView->camera : fallback;
  const QMatrix4x4 eye = mPointOfView ? Scene::resolvedTransform(*mPointOfView, nullptr) : QMatrix4x4();
  return camera.projection(height() > 0 ? double(width()) / height() : 1) * eye.inverted();
}

QPointF SceneView::project(const QVector3D& world) const {
  const QVector3D ndc = viewProjection().map(world);
  return {(ndc.x() + 1) / 2 * width(), (1 - ndc.y()) / 2 * height()};
}

void SceneView::keyPressEvent(QKeyEvent* event) {
  if (keyHandler && keyHandler(event)) return event->accept();
  event->ignore();
}

void SceneView::mousePressEvent(QMouseEvent* event) {
  mLastPointer = event->position().toPoint();
  setFocus(Qt::MouseFocusReason);
}

void SceneView::mouseMoveEvent(QMouseEvent* event) {
  if (!mCameraControl || !mPointOfView || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint now = event->position().toPoint();
  const QPoint moved = now - mLastPointer;
  mLastPointer = now;
  // Across: about the world's up axis; up and down: about the camera's own right axis.
  const QVector3D right = mPointOfView->orientation().rotatedVector(QVector3D(1, 0, 0));
  const QQuaternion turn = QQuaternion::fromAxisAndAngle(QVector3D(0, 1, 0), float(-moved.x() * kDegreesPerPixel)) *
                           QQuaternion::fromAxisAndAngle(right, float(-moved.y() * kDegreesPerPixel));
  mPointOfView->rotateBy(turn, kPivot);
}

void SceneView::wheelEvent(QWheelEvent* event) {
  if (!mCameraControl) return;
  translateInCameraSpace(QVector3D(0, 0, float(-event->angleDelta().y() / 120.0 * kUnitsPerWheelStep)));
}

// --- Drawing -------------------------------------------------------------------------------

namespace {

enum Attribute : GLuint { kPosition = 0, kNormal = 1, kColour = 2, kUv = 3, kModel = 4, kOpacity = 8 };
constexpr int kFloatsPerInstance = 16 + 4 + 1;  // transform, colour, opacity
// The radius on screen below which a shape's lighter version is drawn.
constexpr float kDistantBelowPixels = 12;

}  // namespace

void SceneView::Canvas::dropMesh(GpuMesh& mesh) {
  glDeleteBuffers(1, &mesh.vertices);
  glDeleteBuffers(1, &mesh.indices);
}

void SceneView::Canvas::releaseGl() {
  if (!context() || !isValid()) return;
  makeCurrent();
  for (auto& [key, mesh] : mShapes) dropMesh(mesh);
  for (auto& [key, mesh] : mMeshes) dropMesh(mesh);
  for (auto& [key, texture] : mTextures) glDeleteTextures(1, &texture);
  if (mInstanceBuffer) glDeleteBuffers(1, &mInstanceBuffer);
  if (mProgram) glDeleteProgram(mProgram);
  mShapes.clear();
  mMeshes.clear();
  mTextures.clear();
  mInstanceBuffer = 0;
  mProgram = 0;
  doneCurrent();
}

void SceneView::Canvas::initializeGL() {
  initializeOpenGLFunctions();
  const QSurfaceFormat format = context()->format();
  mInstancing = format.version() >= (context()->isOpenGLES() ? qMakePair(3, 0) : qMakePair(3, 3));
  if (mInstancing) glGenBuffers(1, &mInstanceBuffer);
  if (!buildProgram()) qWarning("The 3D view's shaders could not be built; it stays empty.");
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &Canvas::releaseGl, Qt::DirectConnection);
}

GLuint SceneView::Canvas::compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled) return shader;
  char log[1024] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  qWarning().noquote() << "A shader of the 3D view did not compile:" << log;
  glDeleteShader(shader);
  return 0;
}

bool SceneView::Canvas::buildProgram() {
  const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vertex || !fragment) return false;
  mProgram = glCreateProgram();
  glAttachShader(mProgram, vertex);
  glAttachShader(mProgram, fragment);
  glBindAttribLocation(mProgram, kPosition, "position");
  glBindAttribLocation(mProgram, kNormal, "normal");
  glBindAttribLocation(mProgram, kColour, "colour");
  glBindAttribLocation(mProgram, kUv, "uv");
  glBindAttribLocation(mProgram, kModel, "model");  // four columns, 4 to 7
  glBindAttribLocation(mProgram, kOpacity, "nodeOpacity");
  glLinkProgram(mProgram);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = 0;
  glGetProgramiv(mProgram, GL_LINK_STATUS, &linked);
  if (!linked) {
    glDeleteProgram(mProgram);
    mProgram = 0;
    return false;
  }
  // Looked up once: the driver's look-up goes by name.
  auto at = [this](const char* name) { return glGetUniformLocation(mProgram, name); };
  mUniforms = {at("viewProjection"), at("ambient"), at("spotOn"),   at("spotPosition"),
               at("spotDirection"),  at("spotColour"), at("cosInner"), at("cosOuter"),
               at("headlight"),      at("eye"),     at("textured"), at("picture")};
  return true;
}

SceneView::Canvas::GpuMesh& SceneView::Canvas::meshOf(const std::shared_ptr<const Geometry>& geometry) {
  const bool shared = !geometry->shapeKey.isEmpty();
  GpuMesh& mesh = shared ? mShapes[geometry->shapeKey] : mMeshes[geometry.get()];
  if (mesh.vertices && (shared || mesh.owner.lock() == geometry)) return mesh;
  if (mesh.vertices) dropMesh(mesh);  // an old mesh whose geometry is gone, at the same address
  mesh.owner = geometry;
  mesh.shared = shared;
  mesh.cornerColours = !geometry->colours.empty();
  mesh.centre = QVector3D();
  std::vector<float> data;
  data.reserve(geometry->positions.size() * kFloatsPerVertex);
  for (size_t i = 0; i < geometry->positions.size(); ++i) {
    const QVector3D& p = geometry->positions[i];
    const QVector3D n = i < geometry->normals.size() ? geometry->normals[i] : QVector3D();
    const QVector4D c = mesh.cornerColours ? geometry->colours[i] : QVector4D(1, 1, 1, 1);
    const QVector2D t = i < geometry->texCoords.size() ? geometry->texCoords[i] : QVector2D();
    data.insert(data.end(), {p.x(), p.y(), p.z(), n.x(), n.y(), n.z(), c.x(), c.y(), c.z(), c.w(), t.x(), t.y()});
    mesh.centre += p;
  }
  mesh.centre /= float(std::max<size_t>(geometry->positions.size(), 1));
  mesh.radius = 0;
  for (const QVector3D& p : geometry->positions) mesh.radius = std::max(mesh.radius, (p - mesh.centre).length());
  glGenBuffers(1, &mesh.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &mesh.indices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(geometry->indices.size() * sizeof(quint32)),
               geometry->indices.data(), GL_STATIC_DRAW);
  mesh.count = int(geometry->indices.size());
  return mesh;
}

GLuint SceneView::Canvas::textureOf(const QImage& picture) {
  GLuint& texture = mTextures[picture.cacheKey()];
  if (texture) return texture;
  // OpenGL counts rows from the bottom.
  const QImage rows = picture.convertToFormat(QImage::Format_RGBA8888).mirrored();
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rows.width(), rows.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, rows.constBits());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

void SceneView::Canvas::collect(const NodePtr& node, const QMatrix4x4& parent) {
  const QMatrix4x4 world = Scene::constrained(*node, parent * node->localTransform(), mView.mPointOfView.get());
  const float opacity = float(node->effectiveOpacity());
  if (opacity <= 0) return;  // nothing of it or below it shows
  if (node->geometry && !node->geometry->indices.empty())
    mItems.push_back({node.get(), drawnMesh(*node, world), world, opacity, 0, int(mItems.size()),
                      !node->geometry->material.picture.isNull()});
  for (const NodePtr& child : node->children()) collect(child, world);
}

// The shape's own mesh, or a lighter version where the shape comes out only a few pixels wide
// and the two look the same: each lighter one below half the size of the one before.
SceneView::Canvas::GpuMesh* SceneView::Canvas::drawnMesh(const Node& node, const QMatrix4x4& world) {
  GpuMesh* mesh = &meshOf(node.geometry);
  if (!node.geometry->distant) return mesh;
  const float distance = (world.map(mesh->centre) - mEye).length();
  if (distance <= 0) return mesh;
  const float pixels = mesh->radius * mPixelsPerUnit / distance;
  float below = kDistantBelowPixels;
  for (auto lighter = node.geometry->distant; lighter && pixels < below; lighter = lighter->distant, below /= 2)
    mesh = &meshOf(lighter);
  return mesh;
}

void SceneView::Canvas::collectLights(const NodePtr& node, const QMatrix4x4& parent, QVector3D& ambient, bool& spot,
                                      bool& anyLight) {
  const QMatrix4x4 world = Scene::constrained(*node, parent * node->localTransform(), mView.mPointOfView.get());
  if (const auto& light = node->light) {
    anyLight = true;
    if (light->type == Light::Type::Ambient) {
      ambient += light->colour.toVector3D();
    } else if (!spot) {
      spot = true;
      setVector(mUniforms.spotPosition, world.map(QVector3D()));
      setVector(mUniforms.spotDirection, world.mapVector(QVector3D(0, 0, -1)).normalized());
      setVector(mUniforms.spotColour, light->colour.toVector3D());
      glUniform1f(mUniforms.cosInner, float(std::cos(qDegreesToRadians(light->spotInnerAngle / 2))));
      glUniform1f(mUniforms.cosOuter, float(std::cos(qDegreesToRadians(light->spotOuterAngle / 2))));
    }
  }
  for (const NodePtr& child : node->children()) collectLights(child, world, ambient, spot, anyLight);
}

void SceneView::Canvas::setLights() {
  QVector3D ambient;
  bool spot = false, anyLight = false;
  collectLights(mView.mScene->rootNode(), QMatrix4x4(), ambient, spot, anyLight);
  setVector(mUniforms.ambient, ambient);
  glUniform1i(mUniforms.spotOn, spot);
  glUniform1i(mUniforms.headlight, mView.mDefaultLighting && !anyLight);
  const QMatrix4x4 eye = mView.mPointOfView ? Scene::resolvedTransform(*mView.mPointOfView, nullptr) : QMatrix4x4();
  setVector(mUniforms.eye, eye.map(QVector3D()));
}

void SceneView::Canvas::setVector(GLint location, const QVector3D& value) {
  glUniform3f(location, value.x(), value.y(), value.z());
}

void SceneView::Canvas::bindMesh(const GpuMesh& mesh) {
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
  const GLsizei stride = kFloatsPerVertex * GLsizei(sizeof(float));
  auto at = [](int floats) { return reinterpret_cast<const void*>(quintptr(floats * sizeof(float))); };
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, at(0));
  glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, at(3));
  glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, at(10));
  if (mesh.cornerColours) {
    glEnableVertexAttribArray(kColour);
    glVertexAttribPointer(kColour, 4, GL_FLOAT, GL_FALSE, stride, at(6));
  } else {
    glDisableVertexAttribArray(kColour);
  }
}

void SceneView::Canvas::drawOne(const DrawItem& item) {
  const Geometry& geometry = *item.node->geometry;
  glUniform1i(mUniforms.textured, item.textured);
  if (item.textured) glBindTexture(GL_TEXTURE_2D, textureOf(geometry.material.picture));
  bindMesh(*item.mesh);
  const QVector4D& colour = geometry.material.diffuse;
  if (!item.mesh->cornerColours) glVertexAttrib4f(kColour, colour.x(), colour.y(), colour.z(), colour.w());
  for (GLuint column = 0; column < 4; ++column) glVertexAttrib4fv(kModel + column, item.world.constData() + 4 * column);
  glVertexAttrib1f(kOpacity, item.opacity);
  glDrawElements(GL_TRIANGLES, item.mesh->count, GL_UNSIGNED_INT, nullptr);
}

void SceneView::Canvas::drawInstances(const DrawItem* first, const DrawItem* last) {
  const auto count = GLsizei(last - first);
  mInstanceData.resize(size_t(count) * kFloatsPerInstance);
  float* out = mInstanceData.data();
  for (const DrawItem* item = first; item != last; ++item) {
    out = std::copy_n(item->world.constData(), 16, out);
    const QVector4D& colour = item->node->geometry->material.diffuse;
    for (const float value : {colour.x(), colour.y(), colour.z(), colour.w(), item->opacity}) *out++ = value;
  }
  glUniform1i(mUniforms.textured, 0);
  bindMesh(*first->mesh);
  glBindBuffer(GL_ARRAY_BUFFER, mInstanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mInstanceData.size() * sizeof(float)), mInstanceData.data(), GL_STREAM_DRAW);
  const GLsizei stride = kFloatsPerInstance * GLsizei(sizeof(float));
  auto at = [](int floats) { return reinterpret_cast<const void*>(quintptr(floats * sizeof(float))); };
  const GLuint perInstance[] = {kModel, kModel + 1, kModel + 2, kModel + 3, kColour, kOpacity};
  const int offsets[] = {0, 4, 8, 12, 16, 20};
  for (int i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(perInstance[i]);
    glVertexAttribPointer(perInstance[i], perInstance[i] == kOpacity ? 1 : 4, GL_FLOAT, GL_FALSE, stride, at(offsets[i]));
    glVertexAttribDivisor(perInstance[i], 1);
  }
  glDrawElementsInstanced(GL_TRIANGLES, first->mesh->count, GL_UNSIGNED_INT, nullptr, count);
  for (const GLuint attribute : perInstance) {
    glVertexAttribDivisor(attribute, 0);
    glDisableVertexAttribArray(attribute);
  }
}

// Draws the items in their order, each run of nodes that share a coloured shape at once: a run
// draws its instances in order, so back-to-front blending holds within it too.
void SceneView::Canvas::drawInOrder(const DrawItem* first, const DrawItem* last) {
  auto instanced = [](const DrawItem& item) {
    return item.mesh->shared && !item.mesh->cornerColours && !item.textured;
  };
  while (first != last) {
    const DrawItem* end = first + 1;
    if (mInstancing && instanced(*first))
      while (end != last && end->mesh == first->mesh && instanced(*end)) ++end;
    if (end - first > 1)
      drawInstances(first, end);
    else
      drawOne(*first);
    first = end;
  }
}

void SceneView::Canvas::paintGL() {
  glClearColor(mView.mBackground.redF(), mView.mBackground.greenF(), mView.mBackground.blueF(), 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!mView.mScene || !mProgram || mView.mStopped) return;
  for (auto it = mMeshes.begin(); it != mMeshes.end();) {
    if (!it->second.owner.expired()) {
      ++it;
      continue;
    }
    dropMesh(it->second);
    it = mMeshes.erase(it);
  }
  const Camera fallback;
  const Camera& camera = mView.mPointOfView && mView.mPointOfView->camera ? *mView.mPointOfView->camera : fallback;
  mEye = mView.mPointOfView ? Scene::resolvedTransform(*mView.mPointOfView, nullptr).map(QVector3D()) : QVector3D();
  mPixelsPerUnit = float(height() * devicePixelRatioF() / 2 / std::tan(qDegreesToRadians(camera.fieldOfView / 2)));
  mItems.clear();
  collect(mView.mScene->rootNode(), QMatrix4x4());
  drawItems();
}

void SceneView::Canvas::drawItems() {
  // Opaque shapes first with depth writes, those of one shape together; then translucent ones
  // and pictures (which may hold transparent pixels) from the farthest to the nearest, blended
  // over what is behind them.
  auto translucent = [](const DrawItem& item) {
    return item.opacity < 1 || item.textured ||
           item.node->geometry->material.diffuse.w() < 1;
  };
  // Sorted in place (the stable algorithms would take a buffer every frame). The shapes of their
  // own (the solid's facets) come before the shared ones, so that markers hidden inside an
  // opaque solid fail the depth test before they are shaded.
  const auto split = std::partition(mItems.begin(), mItems.end(), [&](const DrawItem& i) { return !translucent(i); });
  std::sort(mItems.begin(), split, [](const DrawItem& a, const DrawItem& b) {
    return a.mesh->shared != b.mesh->shared ? b.mesh->shared : a.mesh < b.mesh;
  });
  for (auto it = split; it != mItems.end(); ++it) it->depth = (it->world.map(it->mesh->centre) - mEye).length();
  std::sort(split, mItems.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
  });

  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glUseProgram(mProgram);
  glUniformMatrix4fv(mUniforms.viewProjection, 1, GL_FALSE, mView.viewProjection().constData());
  glUniform1i(mUniforms.picture, 0);
  glActiveTexture(GL_TEXTURE0);
  for (const GLuint attribute : {kPosition, kNormal, kUv}) glEnableVertexAttribArray(attribute);
  setLights();
  const DrawItem* items = mItems.data();
  const auto opaque = split - mItems.begin();
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  drawInOrder(items, items + opaque);
  glEnable(GL_BLEND);
  // The colours blend; the surface's own alpha stays opaque, since the window lays the view's
  // picture over its background and would otherwise show that through every translucent shape.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDepthMask(GL_FALSE);
  drawInOrder(items + opaque, items + mItems.size());
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisableVertexAttribArray(kColour);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glUseProgram(0);
}
