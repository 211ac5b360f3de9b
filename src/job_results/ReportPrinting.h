#pragma once

#include <QString>
#include <functional>
#include <memory>

class MyDynaPDFMBS;
class PatchSet;
class QPrinter;
class QWidget;

// Printing a PDF report, shared by the QC panel and the history browser: the page setup (asked
// for once per run and kept by the application), the print dialog when wanted, then every page
// of the report drawn again on a sheet of its own, centred and fitted by its own size, so that
// text stays text and lines stay lines. Both dialogs are asked through ModalQuestions under their
// class names.
namespace ReportPrinting {

// When set, prints go to this PDF file instead of the system's printer (tests).
inline QString PrintToFile;

// The report's pages, each scaled by its own size to fit its sheet and centred on it. The sheets
// lie as the printer's page layout says for pages shaped like the first, and turned for pages of
// the other shape (the data pages, landscape). A template under a page is drawn as a picture of
// the printer's resolution, at least 300 and at most 600 dots per inch. False when nothing was
// drawn.
bool drawPages(const MyDynaPDFMBS& report, QPrinter& printer);

// The smallest scale, in points printed per point of the page, at which the report's pages print
// on the printer's sheets as drawPages lays them.
double printedScale(const MyDynaPDFMBS& report, QPrinter& printer);

// The report built again for pages that print at `scale`, or nullptr to print the one at hand.
using Rebuild = std::function<std::shared_ptr<MyDynaPDFMBS>(double scale)>;

// Builds the job's report again for pages printed at a scale.
Rebuild rebuildingReportOf(const std::shared_ptr<PatchSet>& job);

// A report whose pages print on the given sheets, built again by `rebuild` when they print
// smaller than they were laid out, so that its smallest text stays readable on the print.
std::shared_ptr<MyDynaPDFMBS> forSheets(const std::shared_ptr<MyDynaPDFMBS>& report, QPrinter& printer,
                                        const Rebuild& rebuild);

// The page setup when none is kept yet, the print dialog when asked for, then the pages, of the
// report built again for the sheets when `rebuild` is given. False when a dialog was cancelled or
// nothing was printed.
bool printReport(const std::shared_ptr<MyDynaPDFMBS>& report, bool showPrintDialog, QWidget* parent,
                 const Rebuild& rebuild = {});

}  // namespace ReportPrinting
