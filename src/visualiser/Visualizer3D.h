#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

#include "visualiser/SceneGraph.h"

class CMColor;
class CMLab;
class ColorBar;
class ColorBarPatchDefinition;
class GamutCollection;
class LibraryColors;
class PagePanel;
class PatchSet;
class QLabel;
class QMenuBar;
class QSlider;
class SceneView;
class SimpleButton;
namespace T7NCM {
class ICCProfile;
}

// The 3D colour visualiser: colours as markers in a CIELAB scene (x = a*, y = L*, z = -b*)
// together with the gamut solid of the CMYK profile in use. On the left the colours listed (or
// the patches of a colour bar), on the right the scene, along the bottom the marker legend, a
// button that shakes the reference markers and the solid's opacity slider. Each window owns its
// scene; several may be open at once, each deleted when closed.
class Visualizer3D : public QWidget {
  Q_OBJECT
public:
  // A library's colours (each Lab or spectral; empty entries are skipped) under a title.
  // `unused` is kept for the callers that pass it; it changes nothing.
  Visualizer3D(const QList<std::shared_ptr<CMColor>>& colours, const QString& title, bool unused = false,
               QWidget* parent = nullptr);
  // A colour bar or measured job: a sphere for each patch's reference and a box for its sample.
  // No set: an empty window on the colour-bar page.
  explicit Visualizer3D(const std::shared_ptr<PatchSet>& set, QWidget* parent = nullptr);
  ~Visualizer3D() override;

  PagePanel* PagePanel1() const { return mPagePanel1; }
  LibraryColors* ColorList() const { return mColorList; }
  SimpleButton* deleteColorButton() const { return mdeleteColorButton; }
  SimpleButton* ImportColors() const { return mImportColors; }
  ColorBar* ColorBar1() const { return mColorBar1; }
  SceneView* MyControl() const { return mMyControl; }
  QSlider* Slider1() const { return mSlider1; }
  QLabel* ProfileOpacityLabel() const { return mProfileOpacityLabel; }
  QWidget* ConvertedSample() const { return mConvertedSample; }
  QLabel* Label1() const { return mLabel1; }
  QLabel* Label2() const { return mLabel2; }
  QWidget* SpotSample() const { return mSpotSample; }
  SimpleButton* SimpleButton1() const { return mSimpleButton1; }

  // Sets zoomOffset back to 100 and builds a new camera at (0, 50, 300).
  void resetPosition();

  // How long the window waits before each attachment of the gamut solid, in milliseconds: half a
  // second, so that the window and its markers show first. Tests set it to 0.
  static void setGamutWait(int milliseconds);

  Scene3D::NodePtr aMinus, aPlus, AxisNode, bMinus, BottomFace, bPlus, CameraNode;
  QList<Scene3D::NodePtr> destinationColours;  // box markers of samples; an entry may be empty
  std::shared_ptr<Scene3D::Scene> MyScene;
  SceneView* MyView = nullptr;
  bool once = false;
  QList<Scene3D::NodePtr> sourceColors;  // sphere markers, entry i for row i; may be empty
  std::shared_ptr<GamutCollection> theActiveGamut;
  Scene3D::NodePtr TopFace;
  double zoomOffset = 100.0;

  // Marker sizes: a sphere for a reference, a rounded box for a measured sample.
  static constexpr double kSphereRadius = 1.8;
  static constexpr double kBoxEdge = 3;
  static constexpr double kBoxRounding = 0.5;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

private:
  explicit Visualizer3D(QWidget* parent);
  void _Layout();
  void CreateControls();
  void createPageControls();
  void createBottomControls();
  void connectHandlers();
  void addCloseKeys();
  void placeCascaded();

  // Handlers of the controls and the window.
  void ColorList_ShowColor(const std::shared_ptr<CMColor>& colour);
  void deleteColorButton_Pressed();
  void ImportColors_Pressed();
  void ColorBar1_ShowPatch(const std::shared_ptr<ColorBarPatchDefinition>& patch);
  void MyControl_Open();
  bool MyControl_KeyDown(QKeyEvent* event);
  void Slider1_ValueChanged();
  void SimpleButton1_Pressed();
  void Event_Opening();
  void Event_Closing();
  bool Event_KeyDown(QKeyEvent* event);

  void AddLabValues(const std::shared_ptr<CMLab>& lab, int kind);
  void BuildDefaultcamera();
  void RenderScene();
  void addAxisTubes();
  void addGuidePlanes();
  void addAxisLabels();
  void Wiggle(const Scene3D::NodePtr& node);

  void makeGamut(const std::shared_ptr<T7NCM::ICCProfile>& profile);
  void attachGamutLater(int attachments);
  void addListedColour(const std::shared_ptr<CMColor>& colour);
  std::shared_ptr<CMLab> labOf(const std::shared_ptr<CMColor>& colour) const;
  QList<std::shared_ptr<CMColor>> readColourFile(const QString& file);

  QMenuBar* mMenuBar = nullptr;  // the application's, when the shell has one
  QWidget* mContent = nullptr;    // the area below the menu bar that holds the controls
  PagePanel* mPagePanel1 = nullptr;
  LibraryColors* mColorList = nullptr;
  SimpleButton* mdeleteColorButton = nullptr;
  SimpleButton* mImportColors = nullptr;
  ColorBar* mColorBar1 = nullptr;
  SceneView* mMyControl = nullptr;
  QSlider* mSlider1 = nullptr;
  QLabel* mProfileOpacityLabel = nullptr;
  QWidget* mConvertedSample = nullptr;
  QLabel* mLabel1 = nullptr;
  QLabel* mLabel2 = nullptr;
  QWidget* mSpotSample = nullptr;
  SimpleButton* mSimpleButton1 = nullptr;
  bool mOpened = false;
};
