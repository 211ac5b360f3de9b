#pragma once

#include <QString>

class MyDynaPDFMBS;
class QPrinter;
class QWidget;

// Printing a PDF report, shared by the QC panel and the history browser: the page setup (asked
// for once per run and kept by the application), the print dialog when wanted, then every page
// of the report rendered as a picture and drawn centred on a sheet of its own, fitted by its own
// size and orientation. Both dialogs are asked through ModalQuestions under their class names.
namespace ReportPrinting {

// When set, prints go to this PDF file instead of the system's printer (tests).
inline QString PrintToFile;

// The report's pages, each rendered at the printer's resolution (at most 600 dots per inch),
// scaled by its own size to fit its sheet and centred on it. False when nothing was drawn.
bool drawPages(const MyDynaPDFMBS& report, QPrinter& printer);

// The page setup when none is kept yet, the print dialog when asked for, then the pages. False
// when a dialog was cancelled or nothing was printed.
bool printReport(const MyDynaPDFMBS& report, bool showPrintDialog, QWidget* parent);

}  // namespace ReportPrinting
