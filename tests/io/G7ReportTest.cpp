// The PDF report read back with Poppler: page sizes and turns, where texts stand (within a
// point), what they say, and the colours of the pictures placed on the summary page.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QtMath>
#include <csignal>
#include <map>
#include <mutex>
#include <poppler-qt6.h>
#include <sys/resource.h>
#include <thread>

#include "ReportJobFixture.h"
#include "ReportTemplates.h"
#include <qpdf/QPDFPageDocumentHelper.hh>
#include "colour/CMLab.h"
#include "colour/ColourContrast.h"
#include "colour/T7NCMProfiles.h"
#include "colour/T7NGUI.h"
#include "colour/T7NCMGrading.h"
#include "colour/T7NCMScreen.h"
#include "io/Exporter.h"
#include "io/G7Report.h"
#include "io/MyDynaPDFMBS.h"
#include "edition/OEMControl.h"
#include "io/ReportTemplateFile.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/InterfaceScale.h"
#include "support/ReadableTexts.h"
#include "support/TextPrinting.h"
#include "support/TestWorkPool.h"

namespace {

// Whether two colours agree within a step in every channel (the PDF's colours pass through
// Poppler's rendering).
bool near(const QColor& actual, const QColor& expected) {
  return std::abs(actual.red() - expected.red()) <= 2 && std::abs(actual.green() - expected.green()) <= 2 &&
         std::abs(actual.blue() - expected.blue()) <= 2;
}

struct Word {
  QString text;
  QRectF box;  // points, top-down, as the page is shown
};

class G7ReportTest : public ReportJobTest {
protected:
  void SetUp() override {
    ReportJobTest::SetUp();
    mSystemFolder = T7NCM::systemFolder();
    ASSERT_TRUE(QDir().mkpath(path("appdata")));
    T7NCM::setSystemFolder(path("appdata"));
    T7NGUI::loadColors();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void TearDown() override {
    G7Report::setPicturePainters({}, {}, nullptr);
    QLocale::setDefault(QLocale::c());
    T7NCM::setSystemFolder(mSystemFolder);
    ReportJobTest::TearDown();
  }

  void useTemplate(const QByteArray& pdf) {
    QFile file(path("appdata/Vexo Orvel Report Template.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
  }

  static std::unique_ptr<Poppler::Document> load(const std::shared_ptr<MyDynaPDFMBS>& report) {
    auto document = report ? Poppler::Document::loadFromData(report->PDF()) : nullptr;
    EXPECT_TRUE(document);
    return document;
  }
  static QList<Word> words(const Poppler::Document& document, int index) {
    QList<Word> list;
    for (const auto& box : document.page(index)->textList()) list << Word{box->text(), box->boundingBox()};
    return list;
  }
  // The page's words in reading order (Poppler's text of a whole turned page loses a strip).
  static QString pageText(const Poppler::Document& document, int index) {
    QStringList texts;
    for (const Word& word : words(document, index)) texts << word.text;
    return texts.join(u' ');
  }
  // The words standing on the baseline y, left to right.
  static QString lineAt(const QList<Word>& list, double y) {
    QList<Word> line;
    for (const Word& word : list)
      if (word.box.top() < y && word.box.bottom() > y - 1) line << word;
    std::sort(line.begin(), line.end(), [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
    QStringList texts;
    for (const Word& word : line) texts << word.text;
    return texts.join(u' ');
  }
  static std::optional<QRectF> boxOf(const QList<Word>& list, const QString& text, double y) {
    for (const Word& word : list)
      if (word.text == text && word.box.top() < y && word.box.bottom() > y - 1) return word.box;
    return std::nullopt;
  }
  static QStringList patchNames(const QString& text) {
    QStringList names;
    for (const auto& match : QRegularExpression(QStringLiteral("Patch \\d+")).globalMatch(text)) names << match.captured();
    return names;
  }
  static QByteArray readAll(const QString& file) {
    QFile stored(file);
    return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
  }
  // A spot measured `lift` lighter than its aim by the named instrument.
  static Patch measuredSpot(const QString& title, double centre, double lift, const QString& device = "Spectro 1",
                            const QString& serial = "SN-42", const QString& netProfiler = {}) {
    auto patch = spot(title, centre, false);
    auto sample = spectrum(centre, lift);
    sample->DeviceName = device;
    sample->DeviceSN = serial;
    sample->NetProfilerStatus = netProfiler;
    patch->setSampleValue(sample);
    return patch;
  }

  // How often each colour is painted inside the box of a page rendered at `dpi`, white left out.
  static QMap<QRgb, int> coloursIn(const Poppler::Document& document, int index, const QRectF& box, int dpi = 144) {
    const QImage page = document.page(index)->renderToImage(dpi, dpi);
    const double scale = dpi / 72.0;
    const QRect inside(QPoint(qCeil(box.left() * scale), qCeil(box.top() * scale)),
                       QPoint(qFloor(box.right() * scale), qFloor(box.bottom() * scale)));
    QMap<QRgb, int> colours;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x) ++colours[page.pixel(x, y)];
    colours.remove(qRgb(255, 255, 255));
    return colours;
  }
  // The first page's own drawing painted again on white, as a printer gets it.
  static QImage repaintedFirstPage(const MyDynaPDFMBS& report) {
    QImage page(report.DrawnSize(1).toSize(), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    report.Repaint(1, painter);
    return page;
  }
  static QColor commonest(const QMap<QRgb, int>& colours) {
    if (colours.isEmpty()) return {};
    return QColor(std::max_element(colours.begin(), colours.end()).key());
  }

  QString mSystemFolder;
};

// Pictures of one flat colour, for where they land on the page.
G7Report::JobPainter flat(const QColor& colour, bool paints = true) {
  return [colour, paints](const std::shared_ptr<PatchSet>&) -> G7Report::PictureDrawing {
    if (!paints) return {};
    return [colour](QPainter& painter, double side) { painter.fillRect(QRectF(0, 0, side, side), colour); };
  };
}

// The data pages are portrait sheets marked to be shown turned by 90 degrees: viewers show them
// upright as landscape pages, and a printer prints the sheet as it lies.
TEST_F(G7ReportTest, TheBuiltInTemplateGivesALetterPageAndLandscapeDataPages) {
  G7Report report(job(40));
  const auto document = load(report.GetReportPDF());
  ASSERT_EQ(document->numPages(), 3);
  EXPECT_FALSE(report.Custom);
  EXPECT_EQ(document->page(0)->pageSizeF(), QSizeF(612, 792));
  EXPECT_EQ(document->page(0)->orientation(), Poppler::Page::Portrait);
  for (int i : {1, 2}) {
    EXPECT_EQ(document->page(i)->pageSizeF(), QSizeF(792, 612)) << "shown as drawn, page " << i;
    EXPECT_EQ(document->page(i)->orientation(), Poppler::Page::Landscape) << i;
  }
  EXPECT_EQ(QList<double>({report.ToleranceColumnLeft, report.ValueColumnRight, report.ResultColumnCenter,
                           report.DataRightMargin}),
            QList<double>({176, 303, 369, 389}));

  const QList<Word> summary = words(*document, 0);
  const auto tolerance = boxOf(summary, "Tolerance", 220);
  const auto value = boxOf(summary, "Value", 220);
  const auto result = boxOf(summary, "Result", 220);
  ASSERT_TRUE(tolerance && value && result);
  EXPECT_NEAR(tolerance->left(), 176, 1);
  EXPECT_NEAR(value->right(), 303, 1);
  EXPECT_NEAR(result->center().x(), 369, 1);
  EXPECT_EQ(lineAt(summary, 78), "Vexo Orvel 2");
  EXPECT_EQ(lineAt(summary, 100), "Measurement results");
  EXPECT_NEAR(boxOf(summary, "Vexo", 78)->left(), 36, 1.5);
  EXPECT_EQ(lineAt(summary, 792 - 36), "Created by Vexo Orvel 2 1");

  EXPECT_EQ(patchNames(pageText(*document, 1)).size(), 39);
  EXPECT_EQ(patchNames(pageText(*document, 2)), QStringList{"Patch 40"});
  for (int i : {1, 2}) {
    const QList<Word> data = words(*document, i);
    EXPECT_EQ(lineAt(data, 78), "Color measurement data");
    EXPECT_EQ(lineAt(data, 612 - 36), QStringLiteral("Created by Vexo Orvel 2 %1").arg(i + 1));
    EXPECT_NEAR(boxOf(data, "Name", 110)->left(), 41, 1);
    EXPECT_NEAR(boxOf(data, "w∆L", 110)->right(), 756 - 5, 1);
  }
}

TEST_F(G7ReportTest, ATemplatePageLiesUnderTheSummaryAtItsOwnSize) {
  struct Case {
    const char* name;
    QByteArray pdf;
    QSizeF size;
    QPointF mark;  // where the template's mark shows on the page, about
  };
  const Case cases[] = {
      {"A4", ReportTemplates::a4(), {595.28, 841.89}, {113, 36}},
      {"A4 turned by 90 degrees", ReportTemplates::onePage(595.28, 841.89, 90), {841.89, 595.28}, {806, 113}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useTemplate(c.pdf);
    G7Report report(job(2));
    const auto document = load(report.GetReportPDF());
    ASSERT_EQ(document->numPages(), 2);
    EXPECT_TRUE(report.Custom);
    const QSizeF size = document->page(0)->pageSizeF();
    EXPECT_NEAR(size.width(), c.size.width(), 0.01);
    EXPECT_NEAR(size.height(), c.size.height(), 0.01);
    EXPECT_EQ(report.ToleranceColumnLeft, c.size.width() - 436);
    EXPECT_EQ(report.DataRightMargin, c.size.width() - 223);
    const QSizeF data = document->page(1)->pageSizeF();
    EXPECT_NEAR(data.width(), c.size.height(), 0.01) << "the data page is the summary page turned on its side";
    EXPECT_NEAR(data.height(), c.size.width(), 0.01);
    EXPECT_EQ(document->page(1)->orientation(), Poppler::Page::Landscape);

    const QList<Word> summary = words(*document, 0);
    EXPECT_FALSE(pageText(*document, 0).contains("Measurement results")) << "no built-in template over it";
    const auto mark = std::find_if(summary.begin(), summary.end(), [](const Word& w) { return w.text == "TEMPLATE"; });
    ASSERT_NE(mark, summary.end());
    EXPECT_LT(QLineF(mark->box.center(), c.mark).length(), 5) << mark->box.center().x() << ", " << mark->box.center().y();
    const auto tolerance = boxOf(summary, "Tolerance", 220);
    ASSERT_TRUE(tolerance);
    EXPECT_NEAR(tolerance->left(), c.size.width() - 436, 1);
    EXPECT_NEAR(boxOf(summary, "Created", c.size.height() - 36)->left(), 36, 1.5) << "the footer follows the height";
  }
}

// Everything the report prints over a template lies in the zones the template guidelines show,
// on a Letter page and an A4 one, with every zone filled: comments, metadata, pictures and spots.
TEST_F(G7ReportTest, WhatTheReportPrintsOverATemplateLiesInTheGuidelinesZones) {
  auto set = job(3);
  QStringList notes;
  for (int i = 0; i < 200; ++i) notes << QStringLiteral("word%1").arg(i);
  set->Notes = notes.join(u' ');
  QList<PatchSet::MetadataPair> pairs;
  for (int i = 1; i <= 40; ++i) pairs << PatchSet::MetadataPair{QStringLiteral("Key %1").arg(i), QString(60, u'x')};
  set->setMetadata(pairs);
  set->SCCAApplied = true;
  G7Report::setPicturePainters(flat(Qt::red), flat(Qt::blue), &testWorkPool());
  for (const QSizeF page : {QSizeF(612, 792), QSizeF(595.28, 841.89)}) {
    SCOPED_TRACE(page.height());
    useTemplate(ReportTemplates::onePage(page.width(), page.height()));
    const auto document = load(G7Report(set).GetReportPDF());
    ASSERT_TRUE(document);
    const QList<G7Report::TemplateZone> zones = G7Report::templateZones(page);
    int placed = 0;
    for (const Word& word : words(*document, 0)) {
      if (word.text == "TEMPLATE" || word.text == "MARK") continue;
      const bool inside = std::any_of(zones.begin(), zones.end(), [&](const G7Report::TemplateZone& zone) {
        return zone.area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(word.box);
      });
      EXPECT_TRUE(inside) << word.text.toStdString() << " at " << word.box.left() << ", " << word.box.top() << " to "
                          << word.box.right() << ", " << word.box.bottom();
      ++placed;
    }
    EXPECT_GT(placed, 100);
  }
}

// The template guidelines the settings link to are shipped: a Letter page that the report takes
// as a template, naming every zone the report prints over, and a page of rules giving each zone
// where the report puts it now (the file is written by tools/make_template_guidelines: a change
// of the report's layout fails here until it is written again). With ORVEL_SCREENSHOTS set, the
// pages are written there as the viewer shows them, for their look to be reviewed.
TEST_F(G7ReportTest, TheShippedTemplateGuidelinesAreATemplateNamingEveryZone) {
  Folders::setResourcesFolder({});
  const QString file = QDir(Folders::resources()).filePath(QStringLiteral("Vexo Orvel Report Template.pdf"));
  ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
  EXPECT_EQ(MyDynaPDFMBS::TemplateFault(file), "");
  const auto document = Poppler::Document::load(file);
  ASSERT_TRUE(document);
  ASSERT_EQ(document->numPages(), 2);
  EXPECT_EQ(document->page(0)->pageSizeF(), QSizeF(612, 792));
  const QString layout = pageText(*document, 0), rules = pageText(*document, 1);
  for (const G7Report::TemplateZone& zone : G7Report::templateZones(QSizeF(612, 792))) {
    EXPECT_TRUE(layout.contains(zone.name)) << zone.name.toStdString();
    const QRectF& area = zone.area;
    const QString extent = QStringLiteral("%1: %2–%3 pt across, %4–%5 pt down")
                               .arg(zone.name)
                               .arg(area.left(), 0, 'f', 0)
                               .arg(area.right(), 0, 'f', 0)
                               .arg(area.top(), 0, 'f', 0)
                               .arg(area.bottom(), 0, 'f', 0);
    EXPECT_TRUE(rules.contains(extent)) << extent.toStdString();
  }
  EXPECT_TRUE(rules.contains("without a password"));
  EXPECT_TRUE(layout.contains("blue safety zones")) << "the settings send the user to them";

  if (const QString folder = qEnvironmentVariable("ORVEL_SCREENSHOTS"); !folder.isEmpty()) {
    ASSERT_TRUE(QDir().mkpath(folder));
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    for (int page = 0; page < document->numPages(); ++page) {
      const QString picture = QDir(folder).filePath(QStringLiteral("template-guidelines-page-%1.png").arg(page + 1));
      EXPECT_TRUE(document->page(page)->renderToImage(110, 110).save(picture)) << picture.toStdString();
    }
  }
}

TEST_F(G7ReportTest, ABrokenTemplateGivesTheBuiltInOne) {
  for (const auto& [what, pdf] : ReportTemplates::broken()) {
    SCOPED_TRACE(what);
    useTemplate(pdf);
    G7Report report(job(1));
    const auto document = load(report.GetReportPDF());
    ASSERT_EQ(document->numPages(), 2);
    EXPECT_FALSE(report.Custom);
    EXPECT_EQ(document->page(0)->pageSizeF(), QSizeF(612, 792));
    const QString text = pageText(*document, 0);
    EXPECT_TRUE(text.contains("Measurement results"));
    EXPECT_FALSE(text.contains("TEMPLATE"));
  }
}

TEST_F(G7ReportTest, ABrokenTemplateIsToldWhyAndAGoodOneIsAccepted) {
  for (const auto& [what, pdf] : ReportTemplates::broken()) {
    SCOPED_TRACE(what);
    useTemplate(pdf);
    const QString fault = MyDynaPDFMBS::TemplateFault(T7NApp::getReportTemplate());
    EXPECT_TRUE(fault.startsWith("The ")) << fault.toStdString();
    EXPECT_TRUE(fault.contains("hoose")) << "says what to do: " << fault.toStdString();
    EXPECT_EQ(fault.contains("password"), QByteArray(what) == "encrypted") << fault.toStdString();
  }
  // Locked by its owner's password only and allowed to print, a template is taken as any.
  for (const QByteArray& good : {ReportTemplates::a4(), ReportTemplates::locked("", qpdf_r3p_low)}) {
    useTemplate(good);
    EXPECT_EQ(MyDynaPDFMBS::TemplateFault(T7NApp::getReportTemplate()), "");
    G7Report report(job(1));
    EXPECT_TRUE(pageText(*load(report.GetReportPDF()), 0).contains("TEMPLATE"));
    EXPECT_TRUE(report.Custom);
  }
  EXPECT_NE(MyDynaPDFMBS::TemplateFault(path("missing.pdf")), "");
}

TEST_F(G7ReportTest, TheTemplateFileIsFoundOnlyWhenPresent) {
  EXPECT_TRUE(T7NApp::getReportTemplate().isEmpty());
  useTemplate("x");
  EXPECT_EQ(T7NApp::getReportTemplate(), path("appdata/Vexo Orvel Report Template.pdf"));
  T7NCM::setSystemFolder(path("missing"));
  EXPECT_TRUE(T7NApp::getReportTemplate().isEmpty());
}

// A template 72 points wide makes data pages too short for more than one row each, so that page
// numbers run up quickly. Spots aimed at a Lab value cost the least to measure.
TEST_F(G7ReportTest, PageNumbersAreGroupedAsTheLocaleGroupsThem) {
  useTemplate(ReportTemplates::onePage(72, 792));
  auto set = std::make_shared<PatchSet>();
  const auto sample = spectrum(500, 0.02);
  for (int i = 1; i <= 999; ++i) {
    auto patch = ColorBarPatchDefinition::CreateGenericReference(std::make_shared<CMLab>(60, 20, 30, "D50", "2"), 100);
    patch->Title = QStringLiteral("Patch %1").arg(i);
    patch->setSampleValue(sample);
    set->addPatch(patch, false);
  }
  const auto document = load(G7Report(set).GetReportPDF());
  ASSERT_EQ(document->numPages(), 1000);
  EXPECT_TRUE(pageText(*document, 998).endsWith(" 999"));
  EXPECT_TRUE(pageText(*document, 999).endsWith(" 1,000"));
}

TEST_F(G7ReportTest, TheDeviceLineNamesEachInstrumentOnceInPatchOrder) {
  auto set = std::make_shared<PatchSet>();
  set->addPatch(measuredSpot("One", 450, 0.02), false);
  set->addPatch(measuredSpot("Two", 500, 0.02, "X-Rite eXact", "E-7", " Verified "), false);
  set->addPatch(measuredSpot("Three", 550, 0.02), false);
  const auto document = load(G7Report(set).GetReportPDF());
  const QString aperture = T7NCM::ApertureToString(T7NCM::apertures::NotRecorded);
  const QString devices =
      QStringLiteral("Device: Spectro 1 (SN-42), Aperture: %1, X-Rite eXact (E-7), Aperture: %1, NetProfiler: Verified")
          .arg(aperture)
          .simplified();
  const QString text = pageText(*document, 1);
  EXPECT_TRUE(text.contains(devices + u' ')) << text.toStdString();
  EXPECT_FALSE(text.contains(devices + u',')) << "two instruments, each once";
}

TEST_F(G7ReportTest, TheCriteriaTableReadsAsATable) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  auto set = std::make_shared<PatchSet>();
  for (int i = 0; i < 3; ++i) set->addPatch(measuredSpot(QStringLiteral("Pass %1").arg(i), 430 + 40 * i, 0.002), false);
  set->addPatch(measuredSpot("Far off", 600, 0.25), false);
  struct Case {
    QString profile;
    QString heading;
  };
  const Case cases[] = {{"Press.ICC", "Press"},     {"Coated.icc.icm", "Coated.icc"}, {"Coated.icm.icc", "Coated"},
                        {" .icm ", ""},              {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile.toStdString());
    set->getTolerances()->CMYKProfileName = c.profile;
    const auto document = load(G7Report(set).GetReportPDF());
    const QList<Word> page = words(*document, 0);
    EXPECT_EQ(lineAt(page, 220), (c.heading + " Tolerance Value Result").trimmed());
    if (!c.profile.isEmpty()) continue;

    EXPECT_EQ(lineAt(page, 240), "Substrate CIE2000 ≤ 3,0 N/A N/A") << "no substrate in the job";
    EXPECT_EQ(lineAt(page, 290), "CMY ∆E max CIE2000 ≤ 3,5 N/A N/A");
    EXPECT_EQ(lineAt(page, 380), "w∆L max w∆L ≤ 3,0 N/A N/A");
    EXPECT_EQ(lineAt(page, 610), "Spot colors Passed Caution Failed Result");
    EXPECT_EQ(lineAt(page, 630), "Spot color results 3 0 1 FAIL");
    for (double y : {240, 290, 310, 360, 380, 400, 450, 470, 520, 540, 560, 580})
      EXPECT_NEAR(boxOf(page, "N/A", y)->right(), 303, 1) << "values end at the value column, row " << y;
  }
}

// Figures that are not numbers print as the panel shows them, and a data cell without a
// figure as a grey dash, on either kind of page.
TEST_F(G7ReportTest, FiguresThatAreNoNumbersPrintAsNotAvailableOrADash) {
  auto set = job(2);
  auto odd = spot("Odd one", 500);
  odd->TintValue = std::numeric_limits<double>::quiet_NaN();
  set->addPatch(odd, false);
  set->getTolerances()->ToleranceSubstrate = std::numeric_limits<double>::quiet_NaN();
  set->getTolerances()->TolerancePrimary = std::numeric_limits<double>::infinity();
  const auto document = load(G7Report(set).GetReportPDF());
  for (int i : {0, 1}) {
    const QString text = pageText(*document, i);
    EXPECT_FALSE(text.contains("nan", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains("inf", Qt::CaseInsensitive)) << text.toStdString();
  }
  const QList<Word> summary = words(*document, 0);
  EXPECT_EQ(lineAt(summary, 240), "Substrate CIE2000 ≤ N/A N/A N/A");
  EXPECT_EQ(lineAt(summary, 290), "CMY ∆E max CIE2000 ≤ N/A N/A N/A");

  const QList<Word> data = words(*document, 1);
  const auto name = boxOf(data, "Odd", 110 + 3 * 11);
  ASSERT_TRUE(name);
  const QStringList cells = lineAt(data, 110 + 3 * 11).split(u' ');
  EXPECT_EQ(cells.mid(0, 7), QStringList({"Odd", "one", "-", "-", "-", "-", "-"}))
      << "the tint that is no number, then the process CMYK a spot has not";
}

// A text measured and then drawn, as a figure set against a column's right end is, ends where
// it was measured to end, in every face and at whole and fractional sizes: one figure in several
// of them measures differently in each.
TEST_F(G7ReportTest, AMeasuredTextEndsWhereItWasMeasuredToEnd) {
  struct Case {
    QString face;
    double size;
    QString text;
  };
  const Case cases[] = {{"Courier New Bold", 7, "-12.34"}, {"Arial", 7.5, "-12.34"}, {"Arial", 12, "-12.34"},
                        {"Arial Narrow", 6.5, "0.07"},      {"Arial Bold", 10, "∆E 3,5"}};
  constexpr double kRight = 400;
  MyDynaPDFMBS report;
  report.CreateNewPDF({});
  report.Append();
  auto g = report.PageGraphics();
  for (qsizetype i = 0; i < std::size(cases); ++i) {
    const double baseline = 100 + 40 * double(i);
    g.setFont(cases[i].face, cases[i].size);
    g.DrawText(cases[i].text, 50, baseline);
    g.DrawText(cases[i].text, kRight - g.TextWidth(cases[i].text), baseline);
  }
  ASSERT_TRUE(report.CloseFile());
  const auto document = Poppler::Document::loadFromData(report.PDF());
  ASSERT_TRUE(document);
  const QList<Word> page = words(*document, 0);
  for (qsizetype i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text.toStdString());
    const double baseline = 100 + 40 * double(i);
    QList<Word> line;
    for (const Word& word : page)
      if (word.box.top() < baseline && word.box.bottom() > baseline - 1) line << word;
    std::sort(line.begin(), line.end(), [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
    const QStringList parts = cases[i].text.split(u' ');
    ASSERT_EQ(line.size(), 2 * parts.size());
    const Word& plain = line.at(parts.size() - 1);
    const Word& measured = line.last();
    EXPECT_EQ(measured.text, plain.text);
    EXPECT_NEAR(measured.box.right(), kRight, 0.1);
    EXPECT_NEAR(measured.box.top(), plain.box.top(), 0.01);
    EXPECT_NEAR(measured.box.bottom(), plain.box.bottom(), 0.01);
    EXPECT_NEAR(measured.box.width(), plain.box.width(), 0.01);
  }
}

// A picture still being drawn is waited for at the close, after the pages laid out behind it, and
// stands on its page in its place among that page's drawing, in the file and when painted again.
TEST_F(G7ReportTest, APictureStillBeingDrawnStandsInItsPlaceOnItsPage) {
  bool laidOut = false;
  bool drawnAfterTheLaterPages = false;
  const MyDynaPDFMBS::PendingPicture picture(nullptr, [&] {
    drawnAfterTheLaterPages = laidOut;
    QImage red(40, 40, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    return red;
  });
  const QList<std::pair<QSizeF, QString>> pages{
      {QSizeF(612, 792), "first"}, {QSizeF(792, 612), "second"}, {QSizeF(400, 500), "third"}};
  MyDynaPDFMBS report;
  report.CreateNewPDF({});
  for (const auto& [size, text] : pages) {
    report.Append();
    report.SetPageWidth(size.width());
    report.SetPageHeight(size.height());
    auto g = report.PageGraphics();
    g.setFont("Arial", 12);
    g.DrawText(text, 100, 100);
    if (text == "first") {
      report.InsertImage(picture, QRectF(200, 200, 100, 100));
      g.FillRect(260, 260, 20, 20, Qt::blue);  // drawn after the picture: over it
    }
  }
  laidOut = true;
  ASSERT_TRUE(report.CloseFile());
  EXPECT_TRUE(drawnAfterTheLaterPages);

  const auto document = Poppler::Document::loadFromData(report.PDF());
  ASSERT_TRUE(document);
  ASSERT_EQ(document->numPages(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(document->page(i)->pageSizeF(), pages.at(i).first) << i;
    EXPECT_EQ(pageText(*document, i), pages.at(i).second) << i;
  }
  EXPECT_TRUE(near(commonest(coloursIn(*document, 0, QRectF(210, 210, 40, 40))), Qt::red));
  EXPECT_TRUE(near(commonest(coloursIn(*document, 0, QRectF(262, 262, 16, 16))), Qt::blue));
  const QImage repainted = repaintedFirstPage(report);
  EXPECT_EQ(repainted.pixelColor(250, 250), QColor(Qt::red));
  EXPECT_EQ(repainted.pixelColor(270, 270), QColor(Qt::blue));
}

// A picture still being drawn, whether on a worker or when first waited for, is written as Qt's
// writer writes one drawn at once: the same JPEG, and the same soft mask where it is see-through.
TEST_F(G7ReportTest, APictureStillBeingDrawnIsWrittenAsOneDrawnAtOnce) {
  struct Image {
    std::string filter, colourSpace, colours, maskFilter, alpha;
    long long width = 0, height = 0;
  };
  const auto imageOf = [](const QByteArray& file) {
    QPDF pdf;
    pdf.processMemoryFile("report", file.constData(), size_t(file.size()));
    const auto images = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getImages();
    EXPECT_EQ(images.size(), 1u);
    Image found;
    if (images.empty()) return found;
    QPDFObjectHandle image = images.begin()->second;
    QPDFObjectHandle dictionary = image.getDict();
    found.filter = dictionary.getKey("/Filter").unparse();
    found.colourSpace = dictionary.getKey("/ColorSpace").unparse();
    found.width = dictionary.getKey("/Width").getIntValue();
    found.height = dictionary.getKey("/Height").getIntValue();
    const auto data = image.getRawStreamData();
    found.colours.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    if (QPDFObjectHandle mask = dictionary.getKey("/SMask"); mask.isStream()) {
      found.maskFilter = mask.getDict().getKey("/Filter").unparse();
      const auto alpha = mask.getStreamData(qpdf_dl_generalized);
      found.alpha.assign(reinterpret_cast<const char*>(alpha->getBuffer()), alpha->getSize());
    }
    return found;
  };
  // A picture of the given opacity, shaded so that its JPEG has something to encode, and tall
  // enough for its rows to be read in shares on the pool.
  // Its last rows may be see-through alone, read by the last share.
  const auto picture = [](int alpha, bool seeThroughFoot = false) {
    QImage shaded(400, 300, QImage::Format_ARGB32_Premultiplied);
    shaded.fill(Qt::transparent);
    QPainter painter(&shaded);
    QLinearGradient gradient(0, 0, 400, 300);
    gradient.setColorAt(0, QColor(200, 30, 60, alpha));
    gradient.setColorAt(1, QColor(20, 160, 90, 255));
    painter.fillRect(shaded.rect(), gradient);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (seeThroughFoot) painter.fillRect(QRect(0, 290, 400, 10), QColor(20, 160, 90, 120));
    return shaded;
  };
  const auto written = [](const std::function<void(MyDynaPDFMBS&)>& insert, WorkPool* pool = nullptr) {
    MyDynaPDFMBS report(pool);
    report.CreateNewPDF({});
    report.Append();
    report.PageGraphics().DrawText("Picture", 100, 100);
    insert(report);
    EXPECT_TRUE(report.CloseFile());
    return report.PDF();
  };
  const QRectF target(100, 150, 120, 90);
  const struct {
    const char* name;
    QImage shaded;
    bool opaque;
  } cases[] = {{"opaque", picture(255), true},
               {"see-through", picture(90), false},
               {"see-through at its foot", picture(255, true), false}};
  for (const auto& [name, shaded, opaque] : cases) {
    SCOPED_TRACE(name);
    const Image atOnce = imageOf(written([&](MyDynaPDFMBS& report) { report.InsertImage(shaded, target); }));
    ASSERT_EQ(atOnce.filter, "/DCTDecode");
    EXPECT_EQ(atOnce.alpha.empty(), opaque);
    for (WorkPool* pool : {&testWorkPool(), static_cast<WorkPool*>(nullptr)}) {
      SCOPED_TRACE(pool ? "on the pool" : "when waited for");
      const MyDynaPDFMBS::PendingPicture pending(pool, [&] { return shaded; });
      const Image later = imageOf(written([&](MyDynaPDFMBS& report) { report.InsertImage(pending, target); }, pool));
      EXPECT_EQ(later.filter, atOnce.filter);
      EXPECT_EQ(later.colourSpace, atOnce.colourSpace);
      EXPECT_EQ(later.width, atOnce.width);
      EXPECT_EQ(later.height, atOnce.height);
      EXPECT_TRUE(later.colours == atOnce.colours) << "the JPEG differs";
      EXPECT_EQ(later.maskFilter, atOnce.maskFilter);
      EXPECT_TRUE(later.alpha == atOnce.alpha) << "the soft mask differs";
    }
  }
}

// A picture whose drawing fails fails the close with what the drawing raised, and one that comes
// out empty leaves what lies under its place as it is.
TEST_F(G7ReportTest, APictureThatFailsOrComesOutEmptyLeavesNoStandIn) {
  const QRectF target(200, 200, 100, 100);
  {
    MyDynaPDFMBS report;
    report.CreateNewPDF({});
    report.Append();
    report.PageGraphics().DrawText("Failing", 100, 100);
    report.InsertImage(MyDynaPDFMBS::PendingPicture(&testWorkPool(), []() -> QImage {
                         throw IOException(QStringLiteral("The plot could not be drawn."));
                       }),
                       target);
    EXPECT_THROW(report.CloseFile(), IOException);
  }
  MyDynaPDFMBS report;
  report.CreateNewPDF({});
  report.Append();
  auto g = report.PageGraphics();
  g.DrawText("Empty", 100, 100);
  g.FillRect(target.x(), target.y(), target.width(), target.height(), Qt::green);
  report.InsertImage(MyDynaPDFMBS::PendingPicture(&testWorkPool(), [] { return QImage(); }), target);
  ASSERT_TRUE(report.CloseFile());
  const auto document = Poppler::Document::loadFromData(report.PDF());
  ASSERT_TRUE(document);
  const auto colours = coloursIn(*document, 0, target.adjusted(2, 2, -2, -2));
  ASSERT_EQ(colours.size(), 1);
  EXPECT_TRUE(near(QColor(colours.firstKey()), Qt::green));
}

// A text at a size Qt does not load is drawn scaled; what is drawn after it still stands in the
// page's points, in the file and when painted again.
TEST_F(G7ReportTest, WhatFollowsAScaledTextStandsWhereItIsPlaced) {
  MyDynaPDFMBS report;
  report.CreateNewPDF({});
  report.Append();
  auto g = report.PageGraphics();
  g.setFont("Arial", 7.5);
  g.DrawText("small", 100, 100);
  g.FillRect(300, 400, 60, 60, Qt::blue);
  g.DrawText("small", 100, 120);
  g.setPenSize(8);
  g.setColor(Qt::red);
  g.DrawLine(300, 500, 360, 500);
  ASSERT_TRUE(report.CloseFile());
  const auto document = Poppler::Document::loadFromData(report.PDF());
  ASSERT_TRUE(document);
  EXPECT_TRUE(near(commonest(coloursIn(*document, 0, QRectF(305, 405, 50, 50))), Qt::blue));
  EXPECT_TRUE(near(commonest(coloursIn(*document, 0, QRectF(305, 498, 50, 4))), Qt::red));
  const QImage repainted = repaintedFirstPage(report);
  EXPECT_EQ(repainted.pixelColor(330, 430), QColor(Qt::blue));
  EXPECT_EQ(repainted.pixelColor(330, 500), QColor(Qt::red));
}

// The note of the built-in page at 9.5 points stands beside 10-point text exactly that much
// smaller, and is left out without the address it points to.
TEST_F(G7ReportTest, TheWebsiteNoteIsDrawnAtItsHalfPointSizeAndOnlyWithAnAddress) {
  for (const QString& address : {QStringLiteral("orvel.test/info"), QStringLiteral(" ")}) {
    SCOPED_TRACE(address.toStdString());
    OEMControl::setProductInfoURL(address);
    const auto document = load(G7Report(job(1)).GetReportPDF());
    const QList<Word> summary = words(*document, 0);
    const auto note = boxOf(summary, "Check", 130);
    OEMControl::setProductInfoURL({});
    if (address.trimmed().isEmpty()) {
      EXPECT_FALSE(note);
      EXPECT_FALSE(pageText(*document, 0).contains("website"));
      continue;
    }
    const auto tenPoints = boxOf(summary, "CIE2000", 450);
    ASSERT_TRUE(note && tenPoints);
    EXPECT_NEAR(note->height() / tenPoints->height(), 0.95, 0.01);
  }
}

TEST_F(G7ReportTest, CommentsAndMetadataStopAtTheirLimits) {
  auto set = job(1);
  QStringList notes;
  for (int i = 0; i < 400; ++i) notes << QStringLiteral("word%1").arg(i);
  set->Notes = QStringLiteral("  ") + notes.join(QStringLiteral("   ")) + QStringLiteral("  ");
  QList<PatchSet::MetadataPair> pairs;
  for (int i = 1; i <= 40; ++i)
    pairs << PatchSet::MetadataPair{QStringLiteral("Key %1").arg(i), QStringLiteral("Value %1 ").arg(i) + QString(60, u'x')};
  pairs.insert(3, {QStringLiteral("Empty"), QStringLiteral("  ")});
  pairs.insert(5, {QStringLiteral("A key far too long to fit its column at all"), QStringLiteral("v")});
  set->setMetadata(pairs);

  for (const bool toneCurves : {false, true}) {
    SCOPED_TRACE(toneCurves ? "with tone-value curves" : "a*b* plot alone");
    G7Report::setPicturePainters(flat(Qt::red), flat(Qt::blue, toneCurves), &testWorkPool());
    const auto document = load(G7Report(set).GetReportPDF());
    const QList<Word> page = words(*document, 0);
    const QString text = pageText(*document, 0);
    EXPECT_NEAR(boxOf(page, "Comments", 660)->left(), 36, 1);
    EXPECT_NEAR(boxOf(page, "word0", 680)->left(), 36, 1);
    EXPECT_TRUE(lineAt(page, 680).startsWith("word0 word1 word2"));
    EXPECT_FALSE(text.contains("word399"));
    double lowestComment = 0;
    for (const Word& word : page) {
      EXPECT_LE(word.box.right(), 612 - 36 + 0.5) << word.text.toStdString();
      if (word.text.startsWith("word")) lowestComment = std::max(lowestComment, word.box.bottom());
    }
    EXPECT_LT(lowestComment, 792 - 65 - 7) << "comments stop above the signature line";
    EXPECT_TRUE(text.contains(QChar(0x2026))) << "the last comment line shown ends in an ellipsis";

    const int shown = toneCurves ? 32 : 24;
    const auto heading = boxOf(page, "Metadata", toneCurves ? 340 : 430);
    ASSERT_TRUE(heading);
    EXPECT_NEAR(heading->left(), 408, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Key %1 ").arg(shown - 1))) << "one place goes to the long key";
    EXPECT_FALSE(text.contains(QStringLiteral("Key %1 ").arg(shown)));
    EXPECT_FALSE(text.contains("Empty"));
  }
}

TEST_F(G7ReportTest, ThePicturesStandBesideTheTableLargerWithoutToneValueCurves) {
  struct Case {
    const char* name;
    G7Report::JobPainter abPlot, toneCurves;
    QList<std::pair<QPoint, QColor>> expected;  // page points and their colours
  };
  const Case cases[] = {
      {"both", flat(Qt::red), flat(Qt::blue), {{{410, 230}, Qt::red}, {{486, 304}, Qt::red}, {{495, 230}, Qt::blue},
                                                {{571, 304}, Qt::blue}, {{490, 260}, Qt::white}, {{410, 310}, Qt::white}}},
      {"no curve", flat(Qt::red), flat(Qt::blue, false), {{{410, 230}, Qt::red}, {{576, 394}, Qt::red}, {{410, 398}, Qt::white}}},
      {"no painters", {}, {}, {{{410, 230}, Qt::white}, {{500, 300}, Qt::white}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    G7Report::setPicturePainters(c.abPlot, c.toneCurves, &testWorkPool());
    const auto document = load(G7Report(job(1)).GetReportPDF());
    const QImage page = document->page(0)->renderToImage(72, 72);
    ASSERT_EQ(page.size(), QSize(612, 792));
    for (const auto& [point, colour] : c.expected) {
      const QColor found = page.pixelColor(point);
      EXPECT_LE(std::abs(found.red() - colour.red()) + std::abs(found.green() - colour.green()) +
                    std::abs(found.blue() - colour.blue()),
                12)
          << point.x() << ", " << point.y() << ": " << found.name().toStdString();
    }
  }
}

TEST_F(G7ReportTest, TheOverallResultIsWrittenInItsColour) {
  auto set = job(1);
  set->addPatch(measuredSpot("Far off", 600, 0.25), false);
  const auto document = load(G7Report(set).GetReportPDF());
  const auto word = boxOf(words(*document, 0), "FAIL", 155);
  ASSERT_TRUE(word);
  EXPECT_EQ(commonest(coloursIn(*document, 0, *word)), QColor(206, 0, 0));
}

// A criteria row of a measured substrate: its ∆E to two decimals in the locale's form and its
// result word in the result's colour.
TEST_F(G7ReportTest, ACriteriaRowShowsTheJobsValueAndItsResultInTheResultsColour) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const struct {
    double lift;
    T7NCM::DEResults result;
    const char* word;
  } cases[] = {{0.002, T7NCM::DEResults::Pass, "Pass"}, {0.25, T7NCM::DEResults::Fail, "Fail"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    auto set = std::make_shared<PatchSet>();
    const auto paper = ColorBarPatchDefinition::CreateSubstrate(false, nullptr);
    paper->setReferenceValue(spectrum(560));
    paper->setSampleValue(spectrum(560, c.lift));
    set->addPatch(paper, false);
    set->addPatch(measuredSpot("Spot", 600, 0.002), false);
    ASSERT_EQ(paper->Result, c.result);
    ASSERT_GT(paper->computedDE, 0.1);
    const auto document = load(G7Report(set).GetReportPDF());
    const QList<Word> page = words(*document, 0);
    const QString value = QLocale().toString(paper->computedDE, 'f', 2);
    EXPECT_EQ(lineAt(page, 240), "Substrate CIE2000 ≤ 3,0 " + value + " " + c.word);
    const auto word = boxOf(page, c.word, 240);
    ASSERT_TRUE(word);
    EXPECT_EQ(commonest(coloursIn(*document, 0, *word)), T7NCM::DEResultToColor(c.result, false));
  }
}

// A data row lies on its reference's colour, its sample's columns on the sample's, and a cell
// without a value (a spot has no process CMYK) shows a dash: grey on a light patch, the patch's
// text colour on an orange one, where grey would not read.
TEST_F(G7ReportTest, ADataRowIsPaintedInItsReferenceAndSampleColoursWithDashesForNoValue) {
  auto set = std::make_shared<PatchSet>();
  const auto patch = measuredSpot("Orange", 600, 0.1);
  set->addPatch(patch, false);
  const Exporter::Row row = Exporter::patchesToRowsSimplified(set->getAllPatches()).at(1);
  ASSERT_FALSE(row.at(2));
  const QString sampleL = row.at(11)->ToString();
  ASSERT_NE(sampleL, row.at(6)->ToString());
  const auto document = load(G7Report(set).GetReportPDF());
  const QList<Word> page = words(*document, 1);
  const auto find = [&](const QString& text) {
    const auto found = std::find_if(page.begin(), page.end(), [&](const Word& word) { return word.text == text; });
    return found == page.end() ? std::optional<QRectF>() : found->box;
  };
  const auto name = find("Orange"), sample = find(sampleL), dash = find("-");
  ASSERT_TRUE(name && sample && dash);
  const QColor reference = T7NCM::ScreenSimulation(patch->ReferenceLab());
  EXPECT_TRUE(near(commonest(coloursIn(*document, 1, *name)), reference)) << commonest(coloursIn(*document, 1, *name)).name().toStdString();
  EXPECT_TRUE(near(commonest(coloursIn(*document, 1, *sample)), T7NCM::ScreenSimulation(patch->getSampleLab())));
  QMap<QRgb, int> onDash = coloursIn(*document, 1, *dash, 600);
  onDash.remove(commonest(onDash).rgb());  // the band the dash stands on
  EXPECT_TRUE(near(commonest(onDash), ColourContrast::onPatch(reference))) << commonest(onDash).name().toStdString();

  auto light = std::make_shared<PatchSet>();
  auto pale = ColorBarPatchDefinition::CreateGenericReference(spectrum(600, 0.6), 100);
  pale->Title = QStringLiteral("Pale");
  pale->setSampleValue(spectrum(600, 0.6));
  light->addPatch(pale, false);
  const auto paleReport = load(G7Report(light).GetReportPDF());
  const QList<Word> palePage = words(*paleReport, 1);
  const auto paleDash = std::find_if(palePage.begin(), palePage.end(), [](const Word& word) { return word.text == "-"; });
  ASSERT_NE(paleDash, palePage.end());
  QMap<QRgb, int> onPaleDash = coloursIn(*paleReport, 1, paleDash->box, 600);
  onPaleDash.remove(commonest(onPaleDash).rgb());
  EXPECT_TRUE(near(commonest(onPaleDash), QColor(110, 110, 110))) << commonest(onPaleDash).name().toStdString();
}

// The data page prints each patch's numbers on the patch's own colour, small: every number, and
// every dash of a cell without one, must read there by the contrast rule (4.5:1), mid-tones such
// as a 75 % cyan included, and magenta, cyan and orange spots.
TEST_F(G7ReportTest, TheDataPagesNumbersAndDashesReadOnTheirPatchColours) {
  auto set = std::make_shared<PatchSet>();
  for (int centre = 420; centre <= 680; centre += 20)
    set->addPatch(spot(QStringLiteral("Ink %1").arg(centre), centre), false);
  const auto document = load(G7Report(set).GetReportPDF());
  ASSERT_TRUE(document && document->numPages() >= 2);
  constexpr double kScale = 4;  // 288 pixels an inch
  const QImage page = document->page(1)->renderToImage(72 * kScale, 72 * kScale).convertToFormat(QImage::Format_RGB32);
  int numbers = 0, dashes = 0;
  for (const Word& word : words(*document, 1)) {
    bool isNumber = false;
    word.text.toDouble(&isNumber);
    const bool dash = word.text == "-";
    if (!isNumber && !dash) continue;
    const QRect box(QPoint(qRound(word.box.left() * kScale), qRound(word.box.top() * kScale)),
                    QPoint(qRound(word.box.right() * kScale) - 1, qRound(word.box.bottom() * kScale) - 1));
    // The fill is the commonest colour of the word's box, the print its pixel furthest from it.
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) ++counts[page.pixel(x, y)];
    if (counts.isEmpty()) continue;
    QRgb fill = counts.cbegin().key();
    for (auto each = counts.cbegin(); each != counts.cend(); ++each)
      if (each.value() > counts.value(fill)) fill = each.key();
    if (QColor(fill) == QColor(Qt::white)) continue;  // a number off the patch colours
    double best = 1;
    for (auto each = counts.cbegin(); each != counts.cend(); ++each)
      best = std::max(best, ReadableTexts::contrastRatio(QColor(each.key()), QColor(fill)));
    EXPECT_GE(best, 4.5) << word.text.toStdString() << " on " << QColor(fill).name().toStdString();
    ++(dash ? dashes : numbers);
  }
  EXPECT_GT(numbers, 50);
  EXPECT_GT(dashes, 20);
}

// A long name is printed whole inside its cell, smaller or on more lines, never over the tint and
// process columns beside it, and the rows under it keep clear of it.
TEST_F(G7ReportTest, ALongPatchNameIsPrintedWholeWithinItsCell) {
  const QString cases[] = {
      QStringLiteral("Orange Warm Process Coated Extra Long Name 2026 1001"),  // 52 characters
      QStringLiteral("OrangeWarmProcessCoatedWithoutAnySpaceAtAllInItsName"),
      QStringLiteral("Orange Warm Process Coated 1001"),  // fits once set smaller
  };
  for (const QString& name : cases) {
    SCOPED_TRACE(name.toStdString());
    auto set = std::make_shared<PatchSet>();
    set->addPatch(measuredSpot(name, 600, 0.05), false);
    set->addPatch(measuredSpot("Next", 450, 0.05), false);
    const QString tint = Exporter::patchesToRowsSimplified(set->getAllPatches()).at(1).at(1)->ToString();
    for (const bool toFile : {true, false}) {
      SCOPED_TRACE(toFile ? "exported" : "in memory, as printed");
      const auto document = load(G7Report(set).GetReportPDF(toFile ? path("long.pdf") : QString()));
      const QList<Word> page = words(*document, 1);
      QStringList inName;
      std::optional<QRectF> nameBox, tintBox, nextBox;
      for (const Word& word : page) {
        const bool inTable = word.box.top() > 113 && word.box.bottom() < 612 - 68;  // below the header row
        if (inTable && word.box.left() >= 36 && word.box.right() <= 126 && word.text != "Next") {
          inName << word.text;
          nameBox = nameBox ? nameBox->united(word.box) : word.box;
        }
        if (word.text == tint && !tintBox) tintBox = word.box;
        if (word.text == "Next") nextBox = word.box;
      }
      // A word broken across lines ends its line with a hyphen; words broken at their spaces do not.
      const QString joined = inName.join(QString());
      EXPECT_EQ(QString(joined).remove(u'-').toStdString(), QString(name).remove(u' ').toStdString());
      if (!name.contains(u' ')) {
        ASSERT_GT(inName.size(), 1);
        for (qsizetype i = 0; i + 1 < inName.size(); ++i) EXPECT_TRUE(inName[i].endsWith(u'-')) << inName[i].toStdString();
      } else {
        EXPECT_FALSE(joined.contains(u'-')) << joined.toStdString();
      }
      ASSERT_TRUE(nameBox && tintBox && nextBox);
      EXPECT_LE(nameBox->right(), 126 - 4) << "the name stays in its cell";
      EXPECT_LE(nameBox->right(), tintBox->left());
      EXPECT_LE(nameBox->bottom(), nextBox->top() + 1) << "the next row starts below the name";
      EXPECT_GT(nameBox->height(), 3) << "not shrunk out of reading";
    }
  }
}

// A report printed smaller than its pages sets its long names larger, so that they print at the
// floor size or above; the data pages take more room for them.
TEST_F(G7ReportTest, ANamePrintedSmallerIsSetLargerToPrintAtTheFloor) {
  const QString name = QStringLiteral("Orange Warm Process Coated Extra Long Name 2026 1001");
  auto set = std::make_shared<PatchSet>();
  set->addPatch(measuredSpot(name, 600, 0.05), false);
  const auto nameHeight = [&](double printScale) {
    G7Report report(set);
    report.PrintScale = printScale;
    const auto document = load(report.GetReportPDF());
    for (const Word& word : words(*document, 1))
      if (word.text == "Orange") return word.box.height();
    return 0.0;
  };
  const double asLaidOut = nameHeight(1);
  ASSERT_GT(asLaidOut, 0);
  for (const double scale : {0.94, 0.8}) EXPECT_GE(nameHeight(scale) * scale, asLaidOut * 0.99) << scale;
}

// A screen too small for the window draws the interface smaller and raises its smallest fonts,
// so that they still read there; a report's page is not on that screen and keeps its sizes, or
// its data page's figures grow into each other.
TEST_F(G7ReportTest, AReportIsLaidOutAlikeWhateverTheScreenDrawsAt) {
  auto set = std::make_shared<PatchSet>();
  set->addPatch(measuredSpot("Substrate like", 600, 0.05), false);
  set->addPatch(measuredSpot("Next", 450, 0.05), false);
  const auto wordsAt = [&](double interfaceScale) {
    InterfaceScale::drawAt(interfaceScale);
    const auto document = load(G7Report(set).GetReportPDF());
    InterfaceScale::drawAt(1);
    QList<QList<Word>> pages;
    for (int index = 0; document && index < document->numPages(); ++index) pages << words(*document, index);
    return pages;
  };
  const QList<QList<Word>> asDesigned = wordsAt(1);
  const QList<QList<Word>> onASmallScreen = wordsAt(0.75);
  ASSERT_EQ(onASmallScreen.size(), asDesigned.size());
  ASSERT_GE(asDesigned.size(), 2);
  for (qsizetype page = 0; page < asDesigned.size(); ++page) {
    ASSERT_EQ(onASmallScreen[page].size(), asDesigned[page].size()) << "page " << page + 1;
    for (qsizetype i = 0; i < asDesigned[page].size(); ++i) {
      const Word& designed = asDesigned[page][i];
      const Word& drawn = onASmallScreen[page][i];
      EXPECT_EQ(drawn.text, designed.text) << "page " << page + 1;
      EXPECT_NEAR(drawn.box.width(), designed.box.width(), 0.01) << designed.text.toStdString();
      EXPECT_NEAR(drawn.box.height(), designed.box.height(), 0.01) << designed.text.toStdString();
    }
  }
}

// A name on two lines makes its row taller, so a page of such rows takes fewer of them, the
// last still above the footer.
TEST_F(G7ReportTest, RowsOfLongNamesStillEndAboveTheFooter) {
  auto set = std::make_shared<PatchSet>();
  for (int i = 1; i <= 39; ++i)
    set->addPatch(measuredSpot(QStringLiteral("Orange Warm Process Coated Extra Long Name 20 %1").arg(i, 4, 10, QChar('0')), 600, 0.05), false);
  const auto document = load(G7Report(set).GetReportPDF());
  ASSERT_EQ(document->numPages(), 3);
  double lowest = 0;
  const QRegularExpression namePart(QStringLiteral("^(Orange|Warm|Process|Coated|Extra|Long|Name|20|00\\d\\d)$"));
  for (const Word& word : words(*document, 1))
    if (word.box.left() < 126 && namePart.match(word.text).hasMatch()) lowest = std::max(lowest, word.box.bottom());
  EXPECT_GT(lowest, 500);
  EXPECT_LE(lowest, 612 - 68 + 3);
  EXPECT_EQ(pageText(*document, 1).count(QRegularExpression("\\b20 0\\d\\d\\d\\b")) +
                pageText(*document, 2).count(QRegularExpression("\\b20 0\\d\\d\\d\\b")), 39);
}

// The plot, which reads nothing of this thread, is painted on the pool handed with the painters
// while the pages are laid out; the curves, whose colours follow the theme, on the report's
// thread; and with no pool both are.
TEST_F(G7ReportTest, ThePlotIsPaintedOnThePoolAndTheCurvesOnTheReportsThread) {
  std::mutex mutex;
  std::map<QString, std::thread::id> painters;
  const auto noting = [&](const QString& name) {
    return [&, name](const std::shared_ptr<PatchSet>&) -> G7Report::PictureDrawing {
      return [&, name](QPainter& painter, double side) {
        const std::lock_guard lock(mutex);
        painters[name] = std::this_thread::get_id();
        painter.fillRect(QRectF(0, 0, side, side), Qt::red);
      };
    };
  };
  for (WorkPool* pool : {&testWorkPool(), static_cast<WorkPool*>(nullptr)}) {
    SCOPED_TRACE(pool ? "with the pool" : "without a pool");
    painters.clear();
    G7Report::setPicturePainters(noting("plot"), noting("curves"), pool);
    ASSERT_TRUE(G7Report(job(1)).GetReportPDF());
    ASSERT_EQ(painters.size(), 2u);
    EXPECT_EQ(painters["plot"] != std::this_thread::get_id(), pool != nullptr);
    EXPECT_EQ(painters["curves"], std::this_thread::get_id());
  }
}

// The a*b* plot is drawn for the size it is placed at: never under 300 pixels an inch on the
// page, alone and beside the tone-value curves, in a file and in the document that is printed
// (painted in bands there, each as wide as the picture).
TEST_F(G7ReportTest, TheResultPicturesAreDenseEnoughToPrint) {
  std::mutex mutex;
  QSet<int> sides;
  const auto recording = [&](const std::shared_ptr<PatchSet>&) -> G7Report::PictureDrawing {
    return [&](QPainter& painter, double side) {
      const std::lock_guard lock(mutex);
      sides << painter.device()->width();
      painter.fillRect(QRectF(0, 0, side, side), Qt::red);
    };
  };
  for (const bool withCurves : {false, true}) {
    for (const bool toFile : {true, false}) {
      SCOPED_TRACE(std::string(withCurves ? "with curves" : "alone") + (toFile ? ", file" : ", print"));
      sides.clear();
      G7Report::setPicturePainters(recording, flat(Qt::blue, withCurves), &testWorkPool());
      const auto report = G7Report(job(1)).GetReportPDF(toFile ? path("dense.pdf") : QString());
      ASSERT_TRUE(report);
      ASSERT_EQ(sides.size(), 1);
      const double inches = (withCurves ? 80 : 170) / 72.0;
      EXPECT_GE(*sides.begin() / inches, 300);
      EXPECT_GE(*sides.begin(), 576);
      // And as the PDF holds it: the widest picture on the summary page.
      QPDF pdf;
      pdf.processMemoryFile("report", report->PDF().constData(), size_t(report->PDF().size()));
      long long widest = 0;
      for (auto& [name, image] : QPDFPageDocumentHelper(pdf).getAllPages().at(0).getImages())
        widest = std::max(widest, image.getDict().getKey("/Width").getIntValue());
      EXPECT_GE(widest / inches, 300);
    }
  }
}

TEST_F(G7ReportTest, NoReportWithoutJobOrWithAnUnmeasuredPatch) {
  EXPECT_FALSE(G7Report(nullptr).GetReportPDF(path("a.pdf")));
  auto set = job(2);
  set->addPatch(spot("Unmeasured", 500, false), false);
  EXPECT_FALSE(G7Report(set).GetReportPDF(path("b.pdf")));
  EXPECT_FALSE(G7Report(std::make_shared<PatchSet>()).BuildReport(path("c.pdf")));
  EXPECT_TRUE(QDir(root()).entryList(QDir::Files).isEmpty());
}

TEST_F(G7ReportTest, AnInMemoryReportWritesNoFile) {
  const auto report = G7Report(job(2)).GetReportPDF();
  ASSERT_TRUE(report);
  EXPECT_TRUE(QDir(root()).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(load(report)->numPages(), 2);
}

TEST_F(G7ReportTest, AFailedWriteLeavesTheOldReportAndAnswersFalse) {
  const QString file = path("report.pdf");
  ASSERT_TRUE(G7Report(job(1)).BuildReport(file));
  const QByteArray old = readAll(file);
  ASSERT_TRUE(old.startsWith("%PDF"));
  EXPECT_THROW(G7Report(job(1)).GetReportPDF(path("missing/report.pdf")), IOException);
  EXPECT_FALSE(G7Report(job(1)).BuildReport(path("report.pdf/inside.pdf"))) << "a file where the folder should be";

  {  // a full disk: no file may grow past a few kilobytes
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limited);
    const bool written = G7Report(job(3)).BuildReport(file);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(written);
  }
  EXPECT_EQ(readAll(file), old);
  EXPECT_EQ(QDir(root()).entryList(QDir::Files), QStringList{"report.pdf"}) << "no half file left";
}

}  // namespace
