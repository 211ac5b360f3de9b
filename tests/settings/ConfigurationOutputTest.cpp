/*
 * Checks what the settings window stores, installs and opens: the shortcut key, auto-print, the
 * report template, the two logos and the links. A test sets the answer of the file chooser in
 * advance, clicks a control, and then looks at three places: the button's caption, the installed
 * file or stored value, and the messages recorded in "asked". Links go to a recorder in place of
 * the desktop. Most buttons here work as switches, so the same click installs or removes depending
 * on what is installed at that moment.
 */
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include "controls/OrvelTextField.h"
#include "controls/ThemeLabel.h"
#include "edition/OEMControl.h"
#include "io/ReportTemplateFile.h"
#include "platform/AppVersion.h"
#include "settings/ConfigurationFixture.h"
#include "support/ModalDialogs.h"

namespace {

class ConfigurationOutputTest : public ConfigurationTest {
protected:
  void SetUp() override {
    ConfigurationTest::SetUp();
    // Handlers are registered for the whole process and point at this fixture's recorder, so
    // TearDown has to take them off before the recorder is destroyed.
    for (const char* scheme : {"http", "https", "file"}) QDesktopServices::setUrlHandler(scheme, &links, "open");
  }
  void TearDown() override {
    for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
    ConfigurationTest::TearDown();
  }
  QString logo(const char* name) const { return QDir(Folders::preferences()).filePath(name); }
  // A picture of 40 by 10 in the colour, written to a file the chooser then answers with.
  void chooseLogo(const QColor& colour) {
    // The unusual size serves as a mark: a banner of 40 by 10 later on can be recognised as this
    // picture.
    QImage picture(40, 10, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path("logo.png")));
    chosenFile = path("logo.png");
  }

  UrlRecorder links;
};

TEST_F(ConfigurationOutputTest, TheKeyIsStoredAsTypedAndOpeningStoresNothing) {
  // Cleared before the window opens, since the field takes its text from the stored key and the
  // hint shows only while that is empty.
  T7NApp::setShortcut(QString());
  CountingConfiguration& settings = open();
  EXPECT_EQ(settings.ShortCut->getText(), "");
  EXPECT_EQ(settings.ShortCut->HintText(), "Undefined");
  EXPECT_EQ(settings.saves, 0);
  QTest::keyClicks(settings.ShortCut->theText, " F9");
  // One save for each character typed: the blank, the F and the 9. The leading blank is kept, as
  // the next two checks show.
  EXPECT_EQ(settings.saves, 3);
  EXPECT_EQ(T7NApp::Shortcut(), " F9");
  EXPECT_EQ(mPreferences->StringValue("shortcut"), " F9");
}

TEST_F(ConfigurationOutputTest, AutoPrintFlipsTheStoredValueAndSavesAtOnce) {
  CountingConfiguration& settings = open();
  EXPECT_FALSE(settings.autoPrintReportButton->getSelected());
  EXPECT_EQ(settings.autoPrintReportButton->getTitle(), "Enable auto-print");
  for (const bool expected : {true, false}) {
    click(settings.autoPrintReportButton);
    EXPECT_EQ(settings.autoPrintReportButton->getSelected(), expected);
    // A new dictionary reads the file itself, so the value has to be on disk as soon as the click
    // returns, not just in memory.
    EXPECT_EQ(T7NDictionary(path("prefs.json"), QString()).BooleanValue("EnableAutoPrint"), expected);
  }
}

// A one-page PDF of the given size in points.
QByteArray pdfPage(const QSizeF& size) {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  // The block ends the painter and then the writer, in that order. The PDF is complete only when
  // both are gone, so the bytes may be returned only after it.
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(size, QPageSize::Point));
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("Our letterhead"));
  }
  return pdf;
}

TEST_F(ConfigurationOutputTest, TheTemplateIsImportedWholeAndRemovedAfterConfirmation) {
  CountingConfiguration& settings = open();
  EXPECT_EQ(settings.CustomTemplateButton->caption(), "Select custom file");
  // 595 by 842 points is an A4 page.
  const QByteArray letterhead = pdfPage(QSizeF(595, 842));
  writeText(path("brand.pdf"), letterhead);
  chosenFile = path("brand.pdf");
  click(settings.CustomTemplateButton);
  EXPECT_EQ(settings.CustomTemplateButton->caption(), "Remove custom file");
  QFile installed(T7NApp::getReportTemplate());
  ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
  // Compared byte for byte: the import copies the file and does not write the PDF anew.
  EXPECT_EQ(installed.readAll(), letterhead);

  // A declined question has to leave the template installed. The same click with consent then
  // removes it.
  confirm = false;
  click(settings.CustomTemplateButton);
  EXPECT_FALSE(T7NApp::getReportTemplate().isEmpty());
  confirm = true;
  click(settings.CustomTemplateButton);
  EXPECT_TRUE(T7NApp::getReportTemplate().isEmpty());
  EXPECT_EQ(settings.CustomTemplateButton->caption(), "Select custom file");

  // No file was written at this path, so the chooser answers with a name that leads nowhere.
  chosenFile = path("gone.pdf");  // chosen, then gone: nothing changes
  click(settings.CustomTemplateButton);
  EXPECT_EQ(settings.CustomTemplateButton->caption(), "Select custom file");
}

// A file no report could build on is refused when chosen, with the reason, and installs nothing.
TEST_F(ConfigurationOutputTest, ATemplateTheReportCannotUseIsRefusedWithTheReason) {
  CountingConfiguration& settings = open();
  // The first file begins like a PDF and has nothing behind its header, so a look at the first
  // bytes is not enough. The second is a sound PDF of 36 by 36 points, half an inch at 72 points
  // to the inch, and so below the limit of one inch.
  const struct {
    const char* name;
    QByteArray content;
    const char* reason;
  } cases[] = {
      {"notes.pdf", "%PDF-1.4 ours", "The file is not a PDF document, or it is damaged."},
      {"stamp.pdf", pdfPage(QSizeF(36, 36)), "The first page of the PDF file is smaller than 1 inch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeText(path(c.name), c.content);
    chosenFile = path(c.name);
    asked.clear();
    click(settings.CustomTemplateButton);
    ASSERT_FALSE(asked.isEmpty());
    // Only the beginning of the message is compared; more text may follow the reason.
    EXPECT_TRUE(asked.last().startsWith(QStringLiteral("message: Cannot import / ") + c.reason)) << asked.last().toStdString();
    EXPECT_TRUE(T7NApp::getReportTemplate().isEmpty());
    EXPECT_EQ(settings.CustomTemplateButton->caption(), "Select custom file");
  }
}

TEST_F(ConfigurationOutputTest, ALogoIsCopiedThenLoadedAndAPressOnAnInstalledOneRemovesIt) {
  CountingConfiguration& settings = open();
  EXPECT_EQ(settings.customLogoButtonDark->caption(), "Select custom file (Dark)");
  chooseLogo(Qt::red);
  click(settings.customLogoButtonDark);
  EXPECT_EQ(settings.customLogoButtonDark->caption(), "Remove custom file (Dark)");
  // The two logos are independent: installing the dark one leaves the light one's button offering
  // a choice.
  EXPECT_EQ(settings.customLogoButtonLight->caption(), "Select custom file (Light)");
  EXPECT_EQ(OEMControl::bannerDark().size(), QSize(40, 10));
  EXPECT_TRUE(QFileInfo::exists(logo("qvdbannerd.png")));

  click(settings.customLogoButtonDark);
  // Removal reaches both places, the banner held in memory and the file in the preferences folder.
  EXPECT_TRUE(OEMControl::bannerDark().isNull());
  EXPECT_FALSE(QFileInfo::exists(logo("qvdbannerd.png")));
  EXPECT_EQ(settings.customLogoButtonDark->caption(), "Select custom file (Dark)");

  // The name ends in .png but the content is text, so the refusal has to come from reading the
  // picture. Nothing may be left in the folder afterwards.
  writeText(path("fake.png"), "no picture");
  chosenFile = path("fake.png");
  click(settings.customLogoButtonLight);
  // The title is empty, which leaves two blanks after the colon.
  EXPECT_EQ(asked.last(), "message:  / There was a problem opening this file");
  EXPECT_FALSE(QFileInfo::exists(logo("qvdbannerl.png")));
  EXPECT_TRUE(OEMControl::bannerLight().isNull());
}

// A logo file that was not loaded at start (damaged) leaves the caption offering a choice: the
// press opens the chooser, and the damaged file is kept aside when the new one is installed.
TEST_F(ConfigurationOutputTest, ALogoFileThatDidNotLoadIsKeptAsideAndThePressChoosesANewOne) {
  ASSERT_TRUE(QDir().mkpath(Folders::preferences()));
  // Written before the window opens, so the window meets a file that exists but has given no
  // banner.
  writeText(logo("qvdbannerl.png"), "damaged");
  CountingConfiguration& settings = open();
  EXPECT_EQ(settings.customLogoButtonLight->caption(), "Select custom file (Light)");
  // An empty file name is the chooser's answer when it is cancelled.
  chosenFile.clear();
  click(settings.customLogoButtonLight);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked.first().startsWith("open-file")) << asked.first().toStdString();
  EXPECT_TRUE(QFileInfo::exists(logo("qvdbannerl.png")));  // cancelled: nothing touched

  chooseLogo(Qt::blue);
  click(settings.customLogoButtonLight);
  EXPECT_EQ(settings.customLogoButtonLight->caption(), "Remove custom file (Light)");
  EXPECT_EQ(OEMControl::bannerLight().size(), QSize(40, 10));
  // The old bytes move to a name with ".damaged" added, which frees the real name for the new logo
  // without losing them.
  QFile aside(logo("qvdbannerl.png.damaged"));
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), "damaged");
}

TEST_F(ConfigurationOutputTest, LinksOpenTheirPagesAndTheMissingGuidelinesAreSaidSo) {
  OEMControl::setDownloadPageURL("https://downloads.example.org/orvel");
  CountingConfiguration& settings = open();
  EXPECT_EQ(settings.Label28->text(), T7NExtensions::applicationVersion());
  click(settings.CheckForUpdates);
  click(settings.Label32);
  // The order of the clicks is part of the check: the download page first, then the registry.
  EXPECT_EQ(links.opened, QStringList({"https://downloads.example.org/orvel", Configuration::iccRegistryAddress()}));

  // Both labels lead to the same guidelines, and without the file each click gives exactly one
  // message and opens no link.
  for (ThemeLabel* label : {settings.Label30, settings.Label31}) {
    asked.clear();
    click(label);
    EXPECT_EQ(asked, QStringList({"message: Missing file / The file is not present.\n\nPlease reinstall"}));
  }
  // Put in place while the window is already open: the file is looked for at the time of the
  // click, not once on opening.
  writeText(QDir(resources()).filePath(Configuration::kGuidelinesFileName), "%PDF-1.4");
  // Pressed on the note and released outside it still opens the guidelines.
  QTest::mousePress(settings.Label31, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(settings.Label31, Qt::LeftButton, {}, QPoint(-50, 400));
  // The recorder sees the address in encoded form, with %20 for each blank of the file name.
  EXPECT_TRUE(links.opened.last().endsWith("Vexo%20Orvel%20Report%20Template.pdf")) << links.opened.last().toStdString();
}

}  // namespace
