/*
 * Opens the 3D colour window on plain colour lists and on patch sets, then reads its controls and
 * scene nodes to check layout, titles, markers, cameras, keys, selection, removal and import. A
 * listed colour becomes a row and a sphere held at the same index of sourceColors; a patch set
 * also gives boxes in destinationColours for its samples. A value that cannot be placed leaves a
 * null entry, so indices stay in step with the rows. Tests that depend on the profile choose it
 * before building the window, since title and gamut solid follow it. The solid arrives after a
 * wait, so tests settle before looking at it.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <functional>
#include <limits>

#include "colour/cmSpectral.h"
#include "colour_views/ColorBar.h"
#include "colour_views/LibraryColors.h"
#include "controls/MenuItems.h"
#include "controls/PagePanel.h"
#include "controls/SimpleButton.h"
#include "model/ColorBarPatchDefinition.h"
#include "model/PatchSet.h"
#include "platform/ModalQuestions.h"
#include "VisualiserFixture.h"
#include "visualiser/GamutCollection.h"
#include "visualiser/SceneView.h"

namespace {

using Scene3D::NodePtr;
using Colours = QList<std::shared_ptr<CMColor>>;

class Visualizer3DTest : public VisualiserTest {
protected:

  // Lets the waits before the gamut solid's attachments pass (they are 0 in tests).
  static void settle() { QTest::qWait(1); }

  // Equal values in all 36 bands make a neutral colour that carries no Lab value of its own, so
  // the window has to derive one before it can list and place it.
  static std::shared_ptr<cmSpectral> greySpectrum(const QString& name) {
    auto spectrum = std::make_shared<cmSpectral>(QList<double>(36, 0.5), QStringLiteral("M0"));
    spectrum->name = name;
    return spectrum;
  }

  // A bar of `count` patches; those in `noReference` have no reference, those in `noSample` no
  // measured sample.
  static std::shared_ptr<PatchSet> bar(int count, const QList<int>& noReference, const QList<int>& noSample,
                                       const QString& name = QStringLiteral("Job")) {
    auto set = std::make_shared<PatchSet>();
    set->Name = name;
    set->setTolerances(T7NCM::defaultTolerance());
    // Patch i gets the reference Lab (40 + i, 10i, -5i) and a sample that differs in L alone. For
    // i = 3 that is 43, 30, -15 against 44, 30, -15.
    for (int i = 0; i < count; ++i) {
      auto patch = std::make_shared<ColorBarPatchDefinition>();
      patch->Title = QStringLiteral("P%1").arg(i);
      // A listed index leaves the value unset but the patch is still added, which is how tests get
      // a gap in the middle of the markers.
      if (!noReference.contains(i)) patch->ProcessLab = lab(40 + i, 10 * i, -5 * i);
      if (!noSample.contains(i)) patch->simpleSample = lab(41 + i, 10 * i, -5 * i);
      set->addPatch(patch, false);
    }
    return set;
  }

  // A null node counts as not attached. Only the direct parent is compared, so a node deeper in
  // the tree fails too.
  static bool isChildOfRoot(const Visualizer3D& window, const NodePtr& node) {
    return node && node->parent() == window.MyScene->rootNode().get();
  }

  // Works on the selection model instead of clicking, so an empty `rows` really leaves nothing
  // selected, which no click can do. Each Select adds to the rows before it, hence the clearing
  // first.
  static void select(OwnerDrawnList* list, const QList<int>& rows) {
    list->selectionModel()->clearSelection();
    for (int row : rows)
      list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
  }

  // Records the messages shown and answers the open-file dialog with `file`.
  QStringList answerImportWith(const QString& file) {
    // Dropping the earlier titles lets each import be judged on its own. The answerer runs later,
    // when the window asks, so it holds its own copy of `file` and must be installed before the
    // import button is pressed.
    mMessages.clear();
    ModalQuestions::setAnswerer([this, file](const ModalQuestions::Question& question) -> QVariant {
      if (question.kind == QLatin1String("open-file")) return file;
      mMessages << question.title;
      return 0;
    });
    return {};
  }
  // Titles of the questions other than the open-file dialog, in the order they were shown since
  // the last answerImportWith.
  QStringList mMessages;
};

TEST_F(Visualizer3DTest, LayoutKeepsItsDistancesAtTheMinimumSize) {
  Visualizer3D window(Colours{}, QString());
  EXPECT_EQ(window.size(), QSize(1200, 800));
  EXPECT_EQ(window.minimumSize(), QSize(1100, 400));
  EXPECT_EQ(window.MyControl()->geometry(), QRect(412, 52, 768, 695));
  window.show();
  window.resize(1100, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.PagePanel1()->height(), 295);
  EXPECT_EQ(window.ColorList()->height(), 210);
  // The colour bar sits on the second page, so that page is opened and the events are run before
  // its sizes are read.
  window.PagePanel1()->setCurrentIndex(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.ColorBar1()->height(), 283);
  EXPECT_EQ(window.ColorBar1()->DefaultRowHeight(), 94);
  // The view takes up the whole change of size: the window loses 100 by 400, and 768 x 695 becomes
  // 668 x 295.
  EXPECT_EQ(window.MyControl()->size(), QSize(668, 295));
  EXPECT_EQ(window.SimpleButton1()->y(), 345);
  EXPECT_EQ(window.Slider1()->geometry(), QRect(893, 361, 100, 23));
  EXPECT_EQ(window.PagePanel1()->width(), 408);
  EXPECT_EQ(window.deleteColorButton()->caption(), QStringLiteral("Remove \nselection"));
  // With no colours there is nothing to remove, so the button starts disabled.
  EXPECT_FALSE(window.deleteColorButton()->isEnabled());
  EXPECT_EQ(window.Slider1()->value(), 100);
}

TEST_F(Visualizer3DTest, EachWindowShowsTheApplicationsMenusAboveItsControlsAndCascadesFromTheLast) {
  QMenuBar application;
  // Turns null if a window deletes the menu it borrows, which the check after the inner block
  // relies on.
  QPointer<QMenu> file = application.addMenu(QStringLiteral("File"));
  QAction* save = file->addAction(QStringLiteral("Save"));
  save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  int saves = 0;
  QObject::connect(save, &QAction::triggered, [&saves] { ++saves; });
  application.addMenu(QStringLiteral("Help"));
  const QList<QAction*> entries = application.actions();
  MenuItems::setApplicationMenuBar(&application);
  {
    // The inner block destroys both windows before the application's menus are looked at again.
    Visualizer3D first(Colours{}, QStringLiteral("One"));
    Visualizer3D second(Colours{}, QStringLiteral("Two"));
    for (Visualizer3D* window : {&first, &second}) {
      const auto* bar = window->findChild<QMenuBar*>();
      ASSERT_TRUE(bar);
      // The very same action objects are expected, not copies, so a change to a menu shows in
      // every window.
      EXPECT_EQ(bar->actions(), entries);
      EXPECT_EQ(bar->actions().first()->menu(), file.data());
      window->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
      // The controls keep their designed places and sizes on the area below the bar.
      EXPECT_GT(bar->height(), 0);
      // The bar's height is added to the window instead of being taken from the controls, for the
      // minimum size as well.
      EXPECT_EQ(window->size(), QSize(1200, 800 + bar->height()));
      EXPECT_EQ(window->minimumSize(), QSize(1100, 400 + bar->height()));
      EXPECT_EQ(window->MyControl()->mapTo(window, QPoint()), QPoint(412, 52 + bar->height()));
      EXPECT_EQ(window->MyControl()->size(), QSize(768, 695));
      // The button starts at 745 while the view ends at 52 + 695 = 747, so the two overlap by two
      // rows.
      EXPECT_EQ(window->SimpleButton1()->mapTo(window, QPoint()), QPoint(412, 745 + bar->height()));
    }
    EXPECT_EQ(second.pos(), first.pos() + QPoint(22, 22));
    // The menus' items are the main window's: their keys typed here reach none of them, while
    // the window's own keys still work.
    second.activateWindow();
    // Qt delivers shortcuts only in the active window. Without this wait the Ctrl+S check below
    // could pass merely because the key went nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    QTest::keyClick(second.ColorList(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 0);
    QTest::keyClick(second.MyControl(), Qt::Key_Up);
    EXPECT_EQ(second.zoomOffset, 80);
    // Shows that the counter is connected, so the 0 above means that the key did not reach the
    // item.
    save->trigger();
    EXPECT_EQ(saves, 1);
  }
  // The menus stay the application's when the windows go.
  ASSERT_TRUE(file);
  EXPECT_EQ(application.actions(), entries);
  // The bar is a local of this test, so its registration is withdrawn before it goes out of scope.
  MenuItems::setApplicationMenuBar(nullptr);
}

TEST_F(Visualizer3DTest, ColourListBecomesRowsAndSpheresAtTheirLabPlacesWithTheSolidAttachedLast) {
  useCmykProfile(QStringLiteral("Coated Press"));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto spectrum = greySpectrum(QStringLiteral("Sample 1"));
  // Five entries give four rows: the null at index 1 drops out and the later ones move up, so the
  // spectrum is row 1, the NaN colour row 2 and the last colour row 3.
  const Colours colours = {lab(50, 0, 0), nullptr, spectrum, lab(nan, 0, 0), lab(60, 20, 30)};
  Visualizer3D window(colours, QStringLiteral("  Brand Reds "));
  settle();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Coated Press - Brand Reds"));
  EXPECT_EQ(window.PagePanel1()->currentIndex(), 0);
  // The empty entry is skipped; the colour without a place keeps its row but has no marker.
  ASSERT_EQ(window.ColorList()->RowCount(), 4);
  ASSERT_EQ(window.sourceColors.size(), 4);
  EXPECT_TRUE(window.destinationColours.isEmpty());
  // A marker stands at x = a, y = L, z = -b: Lab 60, 20, 30 in row 3 becomes (20, 60, -30).
  EXPECT_EQ(window.sourceColors[0]->position(), QVector3D(0, 50, 0));
  EXPECT_EQ(window.sourceColors[3]->position(), QVector3D(20, 60, -30));
  // L is NaN here, so there is no place to put a sphere, yet the null entry keeps row 3 at index
  // 3.
  EXPECT_FALSE(window.sourceColors[2]);
  const auto listedSpectrum = std::dynamic_pointer_cast<CMLab>(window.ColorList()->getSelectedColor(1));
  ASSERT_TRUE(listedSpectrum);
  EXPECT_EQ(listedSpectrum->name, QStringLiteral("Sample 1"));
  // The spectrum's place comes from the Lab value in the list. The tolerance allows for the scene
  // holding floats where Lab holds doubles.
  EXPECT_NEAR(window.sourceColors[1]->position().y(), listedSpectrum->L(), 1e-4);
  const auto& sphere = *window.sourceColors[0]->geometry;
  EXPECT_EQ(sphere.kind, Scene3D::Geometry::Kind::Sphere);
  EXPECT_EQ(sphere.material.diffuse.w(), 1.0f);
  for (const auto& marker : window.sourceColors)
    if (marker) {
      EXPECT_TRUE(isChildOfRoot(window, marker));
    }
  ASSERT_TRUE(window.theActiveGamut);
  // Being the last child means that the solid was attached after all the markers.
  EXPECT_EQ(window.MyScene->rootNode()->children().back(), window.theActiveGamut->node);
  EXPECT_EQ(window.theActiveGamut->node->opacity(), 1.0);
}

TEST_F(Visualizer3DTest, TitlesFollowTheProfileNameAndTheListOrJobName) {
  useCmykProfile(QStringLiteral("Coated Press"));
  // A list name of blanks counts as no name, so the dash goes as well.
  EXPECT_EQ(Visualizer3D(Colours{}, QStringLiteral("   ")).windowTitle(), QStringLiteral("Coated Press"));
  EXPECT_EQ(Visualizer3D(bar(1, {}, {}, QString())).windowTitle(), QStringLiteral("Coated Press - Untitled job"));
  useNoProfile();
  // Without a profile a colour list leaves the first part of the title empty, while a patch set,
  // checked next, puts a placeholder there.
  EXPECT_EQ(Visualizer3D(Colours{}, QStringLiteral("Reds")).windowTitle(), QStringLiteral(" - Reds"));
  // Only an empty job name becomes "Untitled job". One made of blanks is kept untrimmed, unlike
  // the name of a colour list.
  Visualizer3D blanks(bar(1, {}, {}, QStringLiteral("   ")));
  EXPECT_EQ(blanks.windowTitle(), QStringLiteral("<Custom Gamut> -    "));
  EXPECT_FALSE(blanks.theActiveGamut);
  blanks.Slider1()->setValue(0);  // nothing to fade
  // The braces matter: with parentheses this line would declare a function instead of a window. A
  // null set still opens the colour bar's page, with no title and no markers.
  Visualizer3D none{std::shared_ptr<PatchSet>()};
  EXPECT_EQ(none.windowTitle(), QString());
  EXPECT_EQ(none.PagePanel1()->currentIndex(), 1);
  EXPECT_TRUE(none.sourceColors.isEmpty());
}

TEST_F(Visualizer3DTest, ColourBarKeepsOneEntryPerPatchAndChoosingARowShakesItsReference) {
  useCmykProfile(QStringLiteral("Coated Press"));
  // Patches 2 and 5 have no reference and patch 4 has no sample, so each list has its gaps at
  // different indices and mixing the two up would show.
  Visualizer3D window(bar(7, {2, 5}, {4}));
  settle();
  ASSERT_EQ(window.sourceColors.size(), 7);
  ASSERT_EQ(window.destinationColours.size(), 7);
  EXPECT_FALSE(window.sourceColors[2]);
  EXPECT_FALSE(window.sourceColors[5]);
  EXPECT_FALSE(window.destinationColours[4]);
  EXPECT_EQ(window.destinationColours[0]->geometry->kind, Scene3D::Geometry::Kind::RoundedBox);
  EXPECT_EQ(window.ColorBar1()->RowCount(), 7);
  EXPECT_EQ(window.PagePanel1()->currentIndex(), 1);
  EXPECT_EQ(window.MyScene->rootNode()->children().back(), window.theActiveGamut->node);
  EXPECT_TRUE(window.sourceColors[0]->hasActions());  // the first row is selected at once
  window.MyScene->advance(1);
  window.ColorBar1()->setSelectedRowIndex(3);
  EXPECT_TRUE(window.sourceColors[3]->hasActions());
  window.ColorBar1()->setSelectedRowIndex(2);  // no reference: nothing shakes, nothing fails
  window.MyScene->advance(1);
  window.SimpleButton1()->Press();
  // Rows 1, 4 and 6 were never chosen, so only the button can have set their spheres moving. Rows
  // 2 and 5 have no sphere to ask.
  for (int i = 0; i < 7; ++i)
    if (window.sourceColors[i]) {
      EXPECT_TRUE(window.sourceColors[i]->hasActions()) << i;
    }
  // The boxes stay still throughout: choosing a row and pressing the button both act on the
  // references alone.
  for (const auto& box : window.destinationColours)
    if (box) {
      EXPECT_FALSE(box->hasActions());
    }
}

TEST_F(Visualizer3DTest, CamerasStepWithTheKeysAndOnlyTheirKeysAreTaken) {
  Visualizer3D window(Colours{lab(50, 0, 0)}, QStringLiteral("One"));
  EXPECT_TRUE(window.once);
  EXPECT_EQ(window.CameraNode->position(), QVector3D(0, 50, 300));
  EXPECT_EQ(window.MyView->pointOfView(), window.CameraNode);
  EXPECT_EQ(window.CameraNode->camera->zNear, 10);
  EXPECT_EQ(window.CameraNode->camera->zFar, 12000);
  // The camera in use has no constraint, so its position can be set without anything turning it
  // back to a target.
  EXPECT_TRUE(window.CameraNode->constraints().empty());
  int cameras = 0;
  for (const auto& node : window.MyScene->rootNode()->children())
    if (node->camera) {
      ++cameras;
      if (node != window.CameraNode) {
        EXPECT_EQ(node->position(), QVector3D(0, 100, 300));  // the first camera, aimed at the origin
        EXPECT_EQ(node->constraints().size(), 1u);
      }
    }
  EXPECT_EQ(cameras, 2);

  // Calls the handler directly, so its return value can be checked: true means the key was taken,
  // false that it is left to others. The window need not be shown.
  auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return window.MyControl()->keyHandler(&event);
  };
  EXPECT_TRUE(press(Qt::Key_Up));
  EXPECT_TRUE(press(Qt::Key_Up));
  // Each step is 20, and the camera's z is 200 + zoomOffset: two steps nearer give 60 and z 260,
  // the start is 100 and z 300, and one step away gives 120 and z 320.
  EXPECT_EQ(window.zoomOffset, 60);
  EXPECT_EQ(window.CameraNode->position(), QVector3D(0, 50, 260));
  EXPECT_TRUE(press(Qt::Key_Space));
  EXPECT_EQ(window.zoomOffset, 100);
  EXPECT_EQ(window.CameraNode->position(), QVector3D(0, 50, 300));
  EXPECT_TRUE(press(Qt::Key_Down));
  EXPECT_EQ(window.CameraNode->position(), QVector3D(0, 50, 320));
  EXPECT_FALSE(press(Qt::Key_Tab));
  EXPECT_FALSE(press(Qt::Key_A));
  // The two refused keys left the offset where Down had put it.
  EXPECT_EQ(window.zoomOffset, 120);
  window.resetPosition();
  EXPECT_EQ(window.zoomOffset, 100);
  EXPECT_EQ(window.CameraNode->position(), QVector3D(0, 50, 300));
}

// With no window manager the window has no close button: Escape and Ctrl+W close it from every
// control that takes the keyboard, the colour list too, which keeps the keys it is given.
TEST_F(Visualizer3DTest, EscapeAndControlWCloseTheWindowWhicheverControlHasTheKeyboard) {
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_W, Qt::ControlModifier}};
  const std::function<QWidget*(Visualizer3D&)> controls[] = {
      [](Visualizer3D& window) { return window.MyControl(); },
      [](Visualizer3D& window) { return window.Slider1(); },
      [](Visualizer3D& window) { return window.ColorList(); },
  };
  for (const auto& key : keys) {
    for (int control = 0; control < 3; ++control) {
      SCOPED_TRACE(testing::Message() << QKeySequence(key.key | key.modifiers).toString().toStdString() << ", control "
                                      << control);
      // The window is made on the heap because closing is expected to delete it. The QPointer
      // turns null when that happens.
      QPointer<Visualizer3D> window = new Visualizer3D(Colours{lab(50, 0, 0)}, QStringLiteral("One"));
      window->show();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window));
      QWidget* focused = controls[control](*window);
      focused->setFocus();
      // Makes sure that the key really goes to the control under test and not to one that held the
      // focus before.
      ASSERT_EQ(QApplication::focusWidget(), focused);
      QTest::keyClick(focused, key.key, key.modifiers);
      // A deferred deletion waits for the event loop, which is not running here, so it is carried
      // out by hand before the pointer is checked.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_FALSE(window);
      // Does nothing when the window has already gone. If the check above failed, it frees the
      // window so that it cannot disturb the next round.
      delete window;
    }
  }
}

TEST_F(Visualizer3DTest, RemovingRowsTwoAndFiveOfSevenTakesExactlyTheirMarkers) {
  useCmykProfile(QStringLiteral("Coated Press"));
  Colours colours;
  for (int i = 0; i < 7; ++i) colours << lab(30 + 5 * i, i, -i);
  Visualizer3D window(colours, QStringLiteral("Seven"));
  settle();
  // The copy keeps hold of the markers after the window drops them, so their parents can still be
  // asked for.
  const auto before = window.sourceColors;
  window.deleteColorButton()->setEnabled(true);
  select(window.ColorList(), {});
  window.deleteColorButton()->Press();  // nothing selected: nothing changes
  EXPECT_EQ(window.ColorList()->RowCount(), 7);
  select(window.ColorList(), {2, 5});
  EXPECT_TRUE(window.deleteColorButton()->isEnabled());
  // Both rows have to move, not just the one chosen last.
  EXPECT_TRUE(before[2]->hasActions() && before[5]->hasActions());  // choosing shakes every selected row
  EXPECT_FALSE(before[3]->hasActions());
  window.deleteColorButton()->Press();
  EXPECT_EQ(window.ColorList()->RowCount(), 5);
  // Removal has to allow for rows shifting: once row 2 is gone, the old row 5 is row 4, and taking
  // row 5 then would remove the marker of row 6 instead.
  EXPECT_EQ(window.sourceColors, (QList<NodePtr>{before[0], before[1], before[3], before[4], before[6]}));
  EXPECT_FALSE(before[2]->parent());
  EXPECT_FALSE(before[5]->parent());
  EXPECT_TRUE(isChildOfRoot(window, window.theActiveGamut->node));
  const auto row2 = std::dynamic_pointer_cast<CMLab>(window.ColorList()->getSelectedColor(2));
  // Row 2 is now the old row 3, whose L is 30 + 5 * 3 = 45.
  EXPECT_EQ(row2->L(), 45);

  window.Slider1()->setValue(30);
  // The slider counts in percent, so 30 gives an opacity of 0.3, and the change applies at once.
  EXPECT_DOUBLE_EQ(window.theActiveGamut->node->opacity(), 0.3);
  window.Slider1()->setValue(0);
  EXPECT_DOUBLE_EQ(window.theActiveGamut->node->opacity(), 0);
}

// The colour list requires a selection: no gesture of the user leaves it without one, so that
// "Remove selection" stays on; a second row is added and taken away as usual.
TEST_F(Visualizer3DTest, TheColourListKeepsASelectionWhateverTheUserPresses) {
  useCmykProfile(QStringLiteral("Coated Press"));
  Visualizer3D window({lab(30, 0, 0), lab(50, 0, 0), lab(70, 0, 0)}, QStringLiteral("Three"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  LibraryColors* list = window.ColorList();
  const auto rowCentre = [&](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
  const QPoint belowRows(list->viewport()->width() / 2, list->viewport()->height() - 5);
  // The point must lie on no row, or the two gestures below the rows would test a click on a row
  // instead. An invalid index has row -1.
  ASSERT_LT(list->indexAt(belowRows).row(), 0);
  const struct {
    const char* gesture;
    std::function<void()> press;
  } gestures[] = {
      {"Ctrl+click on the selected row", [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1)); }},
      {"Ctrl+Space on the selected row", [&] { QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier); }},
      {"a press below the rows", [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, belowRows); }},
      {"Ctrl+click below the rows", [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, belowRows); }},
  };
  for (const auto& gesture : gestures) {
    SCOPED_TRACE(gesture.gesture);
    // Every gesture starts from row 1 alone being selected, whatever the one before it did.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(1));
    list->setFocus();
    gesture.press();
    EXPECT_EQ(list->getSelectedColors().size(), 1);
    EXPECT_TRUE(list->RowSelectedAt(1));
    EXPECT_TRUE(window.deleteColorButton()->isEnabled());
  }
  // Starts from row 1, left selected by the last gesture. Ctrl+click may take a row away as long
  // as another stays: 1, then 1 and 2, then 2 alone.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(2));
  EXPECT_EQ(list->getSelectedColors().size(), 2);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
  EXPECT_EQ(list->getSelectedColors().size(), 1);
  EXPECT_TRUE(list->RowSelectedAt(2));
}

TEST_F(Visualizer3DTest, ImportReadsByExtensionAndTellsWhyNothingWasAdded) {
  const QByteArray cxf =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
      "<cc:Resources><cc:ObjectCollection><cc:Object ObjectType=\"Standard\" Name=\"Rubine\" Id=\"1\"><cc:ColorValues>"
      "<cc:ColorCIELab><cc:L>45</cc:L><cc:A>70</cc:A><cc:B>-5</cc:B></cc:ColorCIELab></cc:ColorValues></cc:Object>"
      "</cc:ObjectCollection></cc:Resources></cc:CxF>";
  const QByteArray emptyCxf =
      "<?xml version=\"1.0\"?><cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\"><cc:Resources>"
      "<cc:ObjectCollection/></cc:Resources></cc:CxF>";
  struct Case {
    QString name;
    QByteArray content;
    int added;
    QString message;
  };
  // The extension alone decides whether a file is read: blanks and capitals around it do not
  // matter, and "nodot" is refused although its content is valid. A known extension whose content
  // gives no colour, be it empty or damaged, ends in "No colors".
  const Case cases[] = {
      {QStringLiteral(" Swatches.CXF "), cxf, 1, {}},
      {QStringLiteral("colours.txt"), "L a b", 0, QStringLiteral("Not supported")},
      {QStringLiteral("nodot"), cxf, 0, QStringLiteral("Not supported")},
      {QStringLiteral("empty.cxf"), emptyCxf, 0, QStringLiteral("No colors")},
      {QStringLiteral("damaged.cxf"), "<cc:CxF><cc:Object Name=", 0, QStringLiteral("No colors")},
      {QStringLiteral("library.vexo"), "x", 0, QStringLiteral("No colors")},
      {QStringLiteral("export.csv"), "sep=;\nnot an export", 0, QStringLiteral("No colors")},
  };
  for (const Case& c : cases) {
    Visualizer3D window(Colours{lab(50, 0, 0)}, QStringLiteral("One"));
    const QString file = path(c.name);
    writeText(file, c.content);
    answerImportWith(file);
    window.ImportColors()->Press();
    // The window opens with one colour, so a failed import must leave that one row and its one
    // marker.
    EXPECT_EQ(window.ColorList()->RowCount(), 1 + c.added) << c.name.toStdString();
    EXPECT_EQ(window.sourceColors.size(), 1 + c.added) << c.name.toStdString();
    EXPECT_EQ(mMessages, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.name.toStdString();
    if (c.added) {
      EXPECT_EQ(window.ColorList()->getSelectedColor(1)->name, QStringLiteral("Rubine"));
      // L 45, a 70 and b -5 put the imported marker at (70, 45, 5).
      EXPECT_EQ(window.sourceColors[1]->position(), QVector3D(70, 45, 5));
    }
  }
  Visualizer3D window(Colours{}, QStringLiteral("None"));
  // An empty file name stands for a cancelled dialog, which must end without any message.
  answerImportWith(QString());  // cancelled
  window.ImportColors()->Press();
  EXPECT_TRUE(mMessages.isEmpty());
}

}  // namespace
