#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "visualiser/SceneGraph.h"

// Shows a Scene3D scene with OpenGL: lit shapes, per-corner colours, pictures on planes, front
// faces only, translucent nodes blended back to front. It draws only when the scene changes or
// while actions play. The pointer turns the camera about the middle of the L* axis and the wheel
// moves it along its line of sight. Where the platform offers no OpenGL (the offscreen platform,
// a display without GLX) no drawing surface is made at all, since a window holding an OpenGL
// widget cannot even be shown there: the view stays empty and the scene still works.
class SceneView : public QWidget {
  Q_OBJECT
public:
  explicit SceneView(QWidget* parent = nullptr);
  ~SceneView() override;

  void setScene(std::shared_ptr<Scene3D::Scene> scene);
  const std::shared_ptr<Scene3D::Scene>& scene() const { return mScene; }
  void setBackgroundColor(const QColor& colour);
  QColor backgroundColor() const { return mBackground; }
  // Adds a light at the eye while the scene holds no light of its own.
  void setAutoenablesDefaultLighting(bool on);
  bool autoenablesDefaultLighting() const { return mDefaultLighting; }
  void setPointOfView(const Scene3D::NodePtr& node);
  const Scene3D::NodePtr& pointOfView() const { return mPointOfView; }
  void setAllowsCameraControl(bool on) { mCameraControl = on; }
  bool allowsCameraControl() const { return mCameraControl; }
  // Moves the point of view along its own axes (its -z is the line of sight).
  void translateInCameraSpace(const QVector3D& offset);
  // Stops drawing and playing actions for good: the window is closing.
  void stop();

  // Whether the view draws: an OpenGL context was made for it.
  bool isValid() const;
  // The scene as last drawn, drawn anew; a null picture without OpenGL.
  QImage grabFramebuffer();
  // Whether this platform can make an OpenGL context (asked once per run).
  static bool openGLAvailable();

  // The view and projection of the point of view at the view's size.
  QMatrix4x4 viewProjection() const;
  // Where a scene point lands in the view, in widget coordinates.
  QPointF project(const QVector3D& world) const;

  // Asked for each key typed in the view; a key it does not take passes on to the window.
  std::function<bool(QKeyEvent*)> keyHandler;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  class Canvas;
  friend class Canvas;

  void sceneChanged();
  void redraw();
  void tick();

  std::shared_ptr<Scene3D::Scene> mScene;
  Scene3D::NodePtr mPointOfView;
  QColor mBackground = Qt::white;
  bool mDefaultLighting = false;
  bool mCameraControl = false;
  bool mStopped = false;
  bool mActionCheckPending = false;
  QPoint mLastPointer;
  QTimer mClock;
  QElapsedTimer mSinceTick;
  Canvas* mCanvas = nullptr;
};
