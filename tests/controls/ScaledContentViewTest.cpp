// A window's content drawn smaller through a scene: drawn whole, driven through the scale, its
// popups drawn with it and its windows left as windows.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "controls/ScaledContentView.h"
#include "support/ControlsTestSupport.h"
#include "support/ScaledDrawing.h"

namespace {

constexpr double kScale = 0.8;

// A content of 400 x 300 at least, its controls at the corners and in the middle.
struct Content {
  QWidget* widget = new QWidget;
  QLineEdit* field = new QLineEdit(widget);
  QComboBox* choice = new QComboBox(widget);
  QPushButton* button = new QPushButton(QStringLiteral("Ask"), widget);
  QListWidget* list = new QListWidget(widget);

  Content() {
    widget->setMinimumSize(400, 300);
    widget->setMaximumSize(800, 600);
    field->setGeometry(10, 10, 150, 24);
    choice->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    choice->setGeometry(240, 10, 150, 24);
    button->setGeometry(300, 266, 90, 24);
    list->setGeometry(10, 150, 150, 100);
    for (int row = 0; row < 30; ++row) list->addItem(QString("Row %1").arg(row));
  }
};

// Where a point of the content shows in the view's viewport.
QPoint shownAt(const ScaledContentView& view, const QWidget& control, const QPoint& point) {
  return view.mapFromScene(QPointF(control.mapTo(view.widget(), point)));
}

}  // namespace

using ScaledContentViewTest = ControlsTest;

TEST_F(ScaledContentViewTest, DrawsTheContentWholeAtItsScaleAndScrollsOnlyWhereItCannotFit) {
  Content content;
  ScaledContentView view(content.widget, kScale);
  EXPECT_EQ(view.sizeHint(), QSize(320, 240));
  view.resize(320, 240);
  showAndWait(view);
  EXPECT_EQ(content.widget->size(), QSize(400, 300));
  EXPECT_FALSE(view.horizontalScrollBar()->isVisible() || view.verticalScrollBar()->isVisible());
  const QImage shown = view.screen()->grabWindow(view.winId()).toImage();
  EXPECT_LT(differenceFromOwnDrawing(shown, QRect(0, 0, 320, 240), *content.widget), 8.0);
  for (QWidget* control : QList<QWidget*>{content.field, content.choice, content.button, content.list}) {
    const QRect at(shownAt(view, *control, QPoint(0, 0)), shownAt(view, *control, QPoint(control->width(), control->height())));
    EXPECT_LT(differenceFromOwnDrawing(shown, at.adjusted(0, 0, -1, -1), *control), 12.0)
        << control->metaObject()->className();
  }

  // A larger window gives the content room, up to its largest size.
  view.resize(480, 360);
  EXPECT_EQ(content.widget->size(), QSize(600, 450));
  view.resize(800, 800);
  EXPECT_EQ(content.widget->size(), QSize(800, 600));
  // A smaller one keeps it at its smallest and scrolls.
  view.resize(200, 150);
  EXPECT_EQ(content.widget->size(), QSize(400, 300));
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.horizontalScrollBar()->isVisible() && view.verticalScrollBar()->isVisible(); }));
}

TEST_F(ScaledContentViewTest, ClicksAndKeysReachTheControlUnderThePointer) {
  Content content;
  ScaledContentView view(content.widget, kScale);
  view.resize(view.sizeHint());
  showActive(view);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, shownAt(view, *content.field, QPoint(20, 12)));
  ASSERT_TRUE(content.field->hasFocus());
  QTest::keyClicks(&view, QStringLiteral("47.5"));
  EXPECT_EQ(content.field->text(), QStringLiteral("47.5"));

  // Row 3 of the list, at full size, lies where smaller rows further down show.
  const QPoint row = content.list->visualItemRect(content.list->item(3)).center();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, shownAt(view, *content.list->viewport(), row));
  ASSERT_TRUE(content.list->currentItem());
  EXPECT_EQ(content.list->currentItem()->text(), QStringLiteral("Row 3"));
}

TEST_F(ScaledContentViewTest, PopupsAreDrawnAtTheScaleAndWindowsKeepTheirOwn) {
  Content content;
  ScaledContentView view(content.widget, kScale);
  view.resize(view.sizeHint());
  showActive(view);

  content.choice->showPopup();
  QWidget* popup = content.choice->view()->window();
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
  EXPECT_TRUE(popup->graphicsProxyWidget()) << "the list pops up beside its field, at the content's scale";
  content.choice->hidePopup();

  QMessageBox box(QMessageBox::Question, QStringLiteral("Vexo Orvel"), QStringLiteral("Go on?"),
                  QMessageBox::Yes | QMessageBox::No, content.button);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  EXPECT_FALSE(box.graphicsProxyWidget());
  EXPECT_TRUE(box.isWindow() && box.windowHandle());
  EXPECT_EQ(box.windowHandle()->title(), QStringLiteral("Vexo Orvel"));
  // At its own size, not the content's scale.
  EXPECT_EQ(box.windowHandle()->size(), box.size());

  // A window whose flags are set anew after it was given its parent stays out too.
  QDialog dialog(content.button);
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_FALSE(dialog.graphicsProxyWidget());
}
