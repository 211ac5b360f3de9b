// Pictures of every control in the light and the dark appearance, written as PNG files into the
// folder named by ORVEL_SCREENSHOTS so that their look can be reviewed (nothing is written when
// the variable is not set), and every text checked for contrast.
#include <QCheckBox>
#include <QComboBox>
#include <functional>
#include <QDateEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include "controls/CanvasButton.h"
#include "controls/CheckboxLists.h"
#include "controls/CMYKField.h"
#include "controls/Graphics.h"
#include "controls/LabField.h"
#include "controls/OrvelTextArea.h"
#include "controls/OrvelTextField.h"
#include "controls/ThemeCheckBox.h"
#include "controls/ScaledContentView.h"
#include "controls/SimpleButton.h"
#include "platform/Fonts.h"
#include "support/ScreenshotsFixture.h"

namespace {

class ScreenshotsTest : public ScreenshotsFixture {
protected:
  // The controls `fill` places, on a window of the size given, at the layouts' own size and
  // drawn smaller at 0.75, the scale of a 1366 x 768 screen: <name> and <name>-0.75.
  void saveAtEveryScale(const std::function<void(QWidget&)>& fill, const QSize& size, const QString& name) {
    auto window = host(size.width(), size.height());
    fill(*window);
    save(*window, name);
    auto content = host(size.width(), size.height());
    fill(*content);
    content->setMinimumSize(size);
    ScaledContentView view(content.release(), 0.75);
    view.resize(view.sizeHint());
    save(view, name + "-0.75");
  }
};

TEST_P(ScreenshotsTest, SimpleButton) {
  auto window = host(460, 200);
  const auto add = [&](const QString& caption, const QRect& at) {
    auto* button = new SimpleButton(window.get());
    button->setGeometry(at);
    button->setCaption(caption);
    return button;
  };
  add("Save", QRect(10, 10, 140, 44));
  add("Measure", QRect(160, 10, 140, 44))->isReversed = true;
  add("Delete", QRect(310, 10, 140, 44))->setEnabled(false);
  add("Calibrate\nInstrument", QRect(10, 70, 200, 70))->setFontSize(16);
  auto* square = add("Square", QRect(220, 70, 110, 44));
  square->setSquare(true);
  auto* reversedOff = add("Off", QRect(340, 70, 110, 44));
  reversedOff->isReversed = true;
  reversedOff->setEnabled(false);
  auto* left = add("Left aligned", QRect(220, 130, 230, 44));
  left->setAlignment(SimpleButton::Left);
  left->setBold(false);
  save(*window, "simple-button");
}

TEST_P(ScreenshotsTest, CanvasButton) {
  auto window = host(520, 240);
  const QStringList tabs = {"QC", "Tools", "History"};
  for (int i = 0; i < tabs.size(); ++i) {
    auto* tab = new CanvasButton(window.get());
    tab->setGeometry(10 + i * 130, 10, 125, 50);
    tab->initialize();
    tab->Alignment = CanvasButton::Center;
    tab->setTitle(tabs[i]);
    tab->setSelected(i == 0);
    tab->selectedBold = true;
  }
  auto* outlined = new CanvasButton(window.get());
  outlined->setGeometry(400, 10, 110, 50);
  outlined->initialize();
  outlined->Alignment = CanvasButton::Right;
  outlined->margin = 12;
  outlined->FontSize = 18;
  outlined->stroke = 1;
  outlined->setTitle("Right");

  const QStringList options = {"ΔE 2000", "ΔE 1976", "ΔE CMC"};
  for (int i = 0; i < options.size(); ++i) {
    auto* row = new CanvasButton(window.get());
    row->setGeometry(10, 80 + i * 40, 240, 40);
    row->hasRadioButton = true;
    row->FontName = "Arial Narrow";
    row->FontSize = 18;
    row->setTitle(options[i]);
    row->setTopline(i == 0);
    row->isBottom = i == options.size() - 1;
    row->setSelected(i == 1);
    row->setEnabled(i != 2);
  }
  QImage badge(60, 40, QImage::Format_ARGB32);
  badge.fill(Qt::transparent);
  {
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(20, 142, 2));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(10, 0, 40, 40));
  }
  auto* badged = new CanvasButton(window.get());
  badged->setGeometry(270, 80, 120, 100);
  badged->initialize();
  badged->Alignment = CanvasButton::Center;
  badged->FontSize = 16;
  badged->setTitle("Pass");
  badged->setBadge(badge);
  save(*window, "canvas-button");
}

// The program's own fields, a text area and a check box, at the layouts' own size and drawn
// smaller at 0.75, the scale of a 1366 x 768 screen, where a one-unit edge would fall between
// two rows of pixels and fade.
TEST_P(ScreenshotsTest, TextFieldAndAreaAtEveryScale) {
  const auto fill = [](QWidget& window) {
    auto* name = new OrvelTextField(&window);
    name->move(20, 20);
    name->setText("Job 2291 – Cover");
    auto* hint = new OrvelTextField(&window);
    hint->move(20, 60);
    hint->setHintText("Search colours");
    hint->setFont("Arial", 14);
    auto* password = new OrvelTextField(&window);
    password->move(20, 100);
    password->setFont("Arial Bold", 18);
    password->SetAlignment(OrvelTextField::Center);
    password->SetPassword(true);
    password->setText("secret");
    auto* area = new OrvelTextArea(&window);
    area->setGeometry(20, 140, 300, 80);
    area->setText("Second run on coated stock.\nInk density raised on cyan.");
    auto* compact = new ThemeCheckBox("Compact", &window);
    compact->setGeometry(20, 228, 100, 20);
  };
  saveAtEveryScale(fill, QSize(340, 260), "text-field-and-area");
}

TEST_P(ScreenshotsTest, EntryFields) {
  auto window = host(420, 110);
  const int inks[] = {100, 45, 0, 12};
  for (int i = 0; i < 4; ++i) {
    auto* ink = new CMYKField(window.get());
    ink->setGeometry(10 + i * 100, 10, 90, 36);
    ink->setFont(Fonts::font("Arial", 18));
    ink->setValue(inks[i]);
  }
  const double lab[] = {52.25, -12.5, 128};
  for (int i = 0; i < 3; ++i) {
    auto* coordinate = new LabField(window.get());
    coordinate->setGeometry(10 + i * 100, 60, 90, 36);
    coordinate->setFont(Fonts::font("Arial", 18));
    coordinate->setValue(lab[i]);
  }
  save(*window, "cmyk-and-lab-fields");
}

TEST_P(ScreenshotsTest, CheckboxLists) {
  auto window = host(520, 220);
  auto* multiple = new CheckBoxListMultiple(window.get());
  multiple->setGeometry(10, 10, 240, 200);
  QObject::connect(multiple, &CheckBoxListMultiple::Opening, [multiple] {
    for (int percent : {100, 75, 50, 25}) multiple->addItem(QString("%1 %").arg(percent), percent);
    multiple->item(0)->setSelected(true);
    multiple->item(2)->setSelected(true);
  });
  auto* single = new CheckboxList(window.get());
  single->setGeometry(270, 10, 240, 200);
  QObject::connect(single, &CheckboxList::Opening, [single] {
    single->addItem("Process", 1);
    single->addItem("Spot colour", 2);
    single->addItem("Overprint", 3);
    single->setCellTagAt(2, QColor(206, 0, 0));
    single->setCurrentRow(1);
  });
  save(*window, "checkbox-lists");
}

// The platform's own controls, as the windows use them: a combo box, a date spin box, a slider, a
// push button, a progress bar, a check box, a list's scroll bar and a menu with an unticked
// entry. Each outline must show, at the layouts' own size and drawn smaller at 0.75, the scale
// of a 1366 x 768 screen.
TEST_P(ScreenshotsTest, PlatformControlsAtEveryScale) {
  const auto fill = [](QWidget& window) {
    auto* choice = new QComboBox(&window);
    choice->addItems({"Created by anyone", "Created by me"});
    choice->setGeometry(10, 10, 170, 26);
    auto* date = new QDateEdit(QDate(2026, 11, 20), &window);
    date->setGeometry(190, 10, 120, 26);
    auto* ink = new QSlider(Qt::Horizontal, &window);
    ink->setRange(0, 100);
    ink->setValue(40);
    ink->setGeometry(10, 50, 170, 26);
    auto* copy = new QPushButton("Copy", &window);
    copy->setGeometry(190, 50, 120, 28);
    auto* progress = new QProgressBar(&window);
    progress->setRange(0, 100);
    progress->setValue(30);
    progress->setTextVisible(false);
    progress->setGeometry(10, 90, 300, 16);
    auto* tick = new QCheckBox("Keep the sign-in", &window);
    tick->setGeometry(10, 116, 200, 24);
    auto* list = new QListWidget(&window);
    for (int row = 0; row < 40; ++row) list->addItem(QString("Job %1").arg(row));
    list->setGeometry(320, 10, 140, 130);
  };
  saveAtEveryScale(fill, QSize(470, 150), "platform-controls");

  QMenu menu;
  menu.addAction("Press room")->setCheckable(true);
  QAction* ticked = menu.addAction("Studio");
  ticked->setCheckable(true);
  ticked->setChecked(true);
  menu.popup(QPoint(20, 20));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  saveShown(menu, "platform-menu");
}

INSTANTIATE_TEST_SUITE_P(Appearances, ScreenshotsTest, ::testing::Values(false, true), appearanceName);

}  // namespace
