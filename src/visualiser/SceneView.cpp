#include "visualiser/SceneView.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QResizeEvent>
#include <map>
#include <string>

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

const char* kVertexShader = R"(
attribute vec3 position;
attribute vec3 normal;
attribute vec4 colour;
attribute vec2 uv;
uniform mat4 model;
uniform mat4 viewProjection;
uniform mat3 normalMatrix;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec4 cornerColour;
varying vec2 texCoord;
void main() {
  vec4 world = model * vec4(position, 1.0);
  worldPosition = world.xyz;
  worldNormal = normalMatrix * normal;
  cornerColour = colour;
  texCoord = uv;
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
uniform float opacity;
varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec4 cornerColour;
varying vec2 texCoord;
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

// The OpenGL surface that fills the view and draws its scene.
class SceneView::Canvas : public QOpenGLWidget, protected QOpenGLFunctions {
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
    std::weak_ptr<Geometry> owner;  // meshes only: rebuilt when their geometry is gone
    GLuint vertices = 0;
    GLuint indices = 0;
    int count = 0;
    bool cornerColours = false;
  };
  struct DrawItem {
    const Node* node;
    QMatrix4x4 world;
    float opacity;
    float depth;  // distance from the eye, for blending back to front
  };

  void collect(const NodePtr& node, const QMatrix4x4& parent, std::vector<DrawItem>& items) const;
  GpuMesh& meshOf(const std::shared_ptr<Geometry>& geometry);
  void dropMesh(GpuMesh& mesh);
  GLuint textureOf(const QImage& picture);
  GLuint compile(GLenum kind, const char* source);
  bool buildProgram();
  GLint uniform(const char* name);
  void setVector(GLint location, const QVector3D& value);
  void setLights();
  void draw(const DrawItem& item);
  void drawItems(std::vector<DrawItem>& items);
  void releaseGl();

  SceneView& mView;
  GLuint mProgram = 0;  // 0: not built (the shaders failed)
  std::map<QString, GpuMesh> mShapes;
  std::map<const Geometry*, GpuMesh> mMeshes;
  std::map<qint64, GLuint> mTextures;
  std::map<std::string, GLint> mUniforms;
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
  if (mScene && !mClock.isActive() && mScene->hasRunningActions()) {
    mSinceTick.start();
    mClock.start();
  }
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
  if (mProgram) glDeleteProgram(mProgram);
  mShapes.clear();
  mMeshes.clear();
  mTextures.clear();
  mUniforms.clear();
  mProgram = 0;
  doneCurrent();
}

void SceneView::Canvas::initializeGL() {
  initializeOpenGLFunctions();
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
  int location = 0;
  for (const char* attribute : {"position", "normal", "colour", "uv"}) glBindAttribLocation(mProgram, location++, attribute);
  glLinkProgram(mProgram);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = 0;
  glGetProgramiv(mProgram, GL_LINK_STATUS, &linked);
  if (linked) return true;
  glDeleteProgram(mProgram);
  mProgram = 0;
  return false;
}

GLint SceneView::Canvas::uniform(const char* name) {
  // Looked up once per name: every draw sets several, and the driver's lookup goes by text.
  const auto found = mUniforms.find(name);
  if (found != mUniforms.end()) return found->second;
  return mUniforms[name] = glGetUniformLocation(mProgram, name);
}

SceneView::Canvas::GpuMesh& SceneView::Canvas::meshOf(const std::shared_ptr<Geometry>& geometry) {
  const bool shared = !geometry->shapeKey.isEmpty();
  GpuMesh& mesh = shared ? mShapes[geometry->shapeKey] : mMeshes[geometry.get()];
  if (mesh.vertices && (shared || mesh.owner.lock() == geometry)) return mesh;
  if (mesh.vertices) dropMesh(mesh);  // an old mesh whose geometry is gone, at the same address
  mesh.owner = geometry;
  mesh.cornerColours = !geometry->colours.empty();
  std::vector<float> data;
  data.reserve(geometry->positions.size() * kFloatsPerVertex);
  for (size_t i = 0; i < geometry->positions.size(); ++i) {
    const QVector3D& p = geometry->positions[i];
    const QVector3D n = i < geometry->normals.size() ? geometry->normals[i] : QVector3D();
    const QVector4D c = mesh.cornerColours ? geometry->colours[i] : QVector4D(1, 1, 1, 1);
    const QVector2D t = i < geometry->texCoords.size() ? geometry->texCoords[i] : QVector2D();
    data.insert(data.end(), {p.x(), p.y(), p.z(), n.x(), n.y(), n.z(), c.x(), c.y(), c.z(), c.w(), t.x(), t.y()});
  }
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

void SceneView::Canvas::collect(const NodePtr& node, const QMatrix4x4& parent, std::vector<DrawItem>& items) const {
  const QMatrix4x4 world = Scene::constrained(*node, parent * node->localTransform(), mView.mPointOfView.get());
  const float opacity = float(node->effectiveOpacity());
  if (opacity <= 0) return;  // nothing of it or below it shows
  if (node->geometry && !node->geometry->indices.empty()) items.push_back({node.get(), world, opacity, 0});
  for (const NodePtr& child : node->children()) collect(child, world, items);
}

void SceneView::Canvas::setLights() {
  QVector3D ambient;
  bool spot = false, anyLight = false;
  std::vector<DrawItem> lights;
  std::function<void(const NodePtr&, const QMatrix4x4&)> visit = [&](const NodePtr& node, const QMatrix4x4& parent) {
    const QMatrix4x4 world = Scene::constrained(*node, parent * node->localTransform(), mView.mPointOfView.get());
    if (const auto& light = node->light) {
      anyLight = true;
      if (light->type == Light::Type::Ambient) {
        ambient += light->colour.toVector3D();
      } else if (!spot) {
        spot = true;
        setVector(uniform("spotPosition"), world.map(QVector3D()));
        setVector(uniform("spotDirection"), world.mapVector(QVector3D(0, 0, -1)).normalized());
        setVector(uniform("spotColour"), light->colour.toVector3D());
        glUniform1f(uniform("cosInner"), float(std::cos(qDegreesToRadians(light->spotInnerAngle / 2))));
        glUniform1f(uniform("cosOuter"), float(std::cos(qDegreesToRadians(light->spotOuterAngle / 2))));
      }
    }
    for (const NodePtr& child : node->children()) visit(child, world);
  };
  visit(mView.mScene->rootNode(), QMatrix4x4());
  setVector(uniform("ambient"), ambient);
  glUniform1i(uniform("spotOn"), spot);
  glUniform1i(uniform("headlight"), mView.mDefaultLighting && !anyLight);
  const QMatrix4x4 eye = mView.mPointOfView ? Scene::resolvedTransform(*mView.mPointOfView, nullptr) : QMatrix4x4();
  setVector(uniform("eye"), eye.map(QVector3D()));
}

void SceneView::Canvas::setVector(GLint location, const QVector3D& value) {
  glUniform3f(location, value.x(), value.y(), value.z());
}

void SceneView::Canvas::draw(const DrawItem& item) {
  const Geometry& geometry = *item.node->geometry;
  const GpuMesh& mesh = meshOf(item.node->geometry);
  glUniformMatrix4fv(uniform("model"), 1, GL_FALSE, item.world.constData());
  glUniformMatrix3fv(uniform("normalMatrix"), 1, GL_FALSE, item.world.normalMatrix().constData());
  glUniform1f(uniform("opacity"), item.opacity);
  const bool textured = !geometry.material.picture.isNull();
  glUniform1i(uniform("textured"), textured);
  if (textured) glBindTexture(GL_TEXTURE_2D, textureOf(geometry.material.picture));
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
  const GLsizei stride = kFloatsPerVertex * GLsizei(sizeof(float));
  auto at = [](int floats) { return reinterpret_cast<const void*>(quintptr(floats * sizeof(float))); };
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(0));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(3));
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(10));
  if (mesh.cornerColours) {
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(6));
  } else {
    glDisableVertexAttribArray(2);
    const QVector4D& c = geometry.material.diffuse;
    glVertexAttrib4f(2, c.x(), c.y(), c.z(), c.w());
  }
  glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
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

  std::vector<DrawItem> items;
  collect(mView.mScene->rootNode(), QMatrix4x4(), items);
  drawItems(items);
}

void SceneView::Canvas::drawItems(std::vector<DrawItem>& items) {
  const QMatrix4x4 eyeTransform =
      mView.mPointOfView ? Scene::resolvedTransform(*mView.mPointOfView, nullptr) : QMatrix4x4();
  const QVector3D eye = eyeTransform.map(QVector3D());
  // Opaque shapes first with depth writes; then translucent ones and pictures (which may hold
  // transparent pixels) from the farthest to the nearest, blended over what is behind them.
  auto translucent = [](const DrawItem& item) {
    return item.opacity < 1 || !item.node->geometry->material.picture.isNull() ||
           item.node->geometry->material.diffuse.w() < 1;
  };
  auto split = std::stable_partition(items.begin(), items.end(), [&](const DrawItem& i) { return !translucent(i); });
  for (auto it = split; it != items.end(); ++it) {
    const auto& positions = it->node->geometry->positions;
    QVector3D centre;
    for (const QVector3D& p : positions) centre += p;
    centre /= float(std::max<size_t>(positions.size(), 1));
    it->depth = (it->world.map(centre) - eye).length();
  }
  std::stable_sort(split, items.end(), [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });

  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glUseProgram(mProgram);
  glUniformMatrix4fv(uniform("viewProjection"), 1, GL_FALSE, mView.viewProjection().constData());
  glUniform1i(uniform("picture"), 0);
  glActiveTexture(GL_TEXTURE0);
  for (const GLuint attribute : {0u, 1u, 3u}) glEnableVertexAttribArray(attribute);
  setLights();
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (auto it = items.begin(); it != split; ++it) draw(*it);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (auto it = split; it != items.end(); ++it) draw(*it);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glUseProgram(0);
}
