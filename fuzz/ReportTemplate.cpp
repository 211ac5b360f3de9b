// The user's report template: any file may stand where the template should be. It is imported
// and, when accepted, placed under a one-page report that is then finished.
#include "fuzz/FuzzTarget.h"
#include "io/MyDynaPDFMBS.h"

ORVEL_FUZZ_TARGET(ReportTemplate) {
  const QString file = FuzzInput::asFile(data, size, QStringLiteral("Vexo Orvel Report Template.pdf"));
  MyDynaPDFMBS pdf;
  pdf.CreateNewPDF({});
  pdf.Append();
  if (pdf.OpenImportFile(file)) pdf.Template = pdf.ImportPage(1);
  if (pdf.Template >= 0) {
    pdf.SetPageWidth(pdf.GetTemplWidth(pdf.Template));
    pdf.SetPageHeight(pdf.GetTemplHeight(pdf.Template));
  }
  MyDynaPDFMBS::Graphics page = pdf.PageGraphics();
  pdf.PlaceTemplateEx(pdf.Template, 0, 0, page.Width(), page.Height());
  page.DrawText(QStringLiteral("Overall results"), 36, 132);
  pdf.CloseFile();
}
