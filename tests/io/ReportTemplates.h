#pragma once

#include <QByteArray>
#include <QList>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

// Small PDF files to stand as the report template: a page showing "TEMPLATE MARK" near its
// top-left corner over a red band along its foot, and the damaged kinds a user might pick.
namespace ReportTemplates {

inline QByteArray number(double value) { return QByteArray::number(value, 'f', 2); }

// A PDF of the objects 1, 2, ... in order, with a correct cross-reference table; object 1 is the
// catalogue.
inline QByteArray pdfOf(const QList<QByteArray>& objects) {
  QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    offsets << out.size();
    out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
  }
  const qsizetype table = out.size();
  out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const qsizetype offset : offsets) out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(table) + "\n%%EOF\n";
  return out;
}

// One page of width by height points, shown turned by `rotate` degrees.
inline QByteArray onePage(double width, double height, int rotate = 0) {
  const QByteArray content = "0.8 0.1 0.1 rg 0 0 " + number(width) + " 20 re f\n0 g BT /F1 24 Tf 50 " +
                             number(height - 42) + " Td (TEMPLATE MARK) Tj ET\n";
  return pdfOf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(width) + ' ' + number(height) + "] /Rotate " +
          QByteArray::number(rotate) + " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
      "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  });
}

inline QByteArray a4() { return onePage(595.28, 841.89); }

inline QByteArray noPages() {
  return pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
}

// An A4 template locked with these passwords; with an empty user password it opens without one,
// and its owner's permission to print is `print`.
inline QByteArray locked(const char* userPassword, qpdf_r3_print_e print = qpdf_r3p_full) {
  const QByteArray plain = a4();
  QPDF pdf;
  pdf.processMemoryFile("template", plain.constData(), size_t(plain.size()));
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setR6EncryptionParameters(userPassword, "owner", true, true, true, true, true, true, print, true);
  writer.write();
  const auto buffer = writer.getBufferSharedPointer();
  return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

// An A4 template that opens only with the password "secret".
inline QByteArray encrypted() { return locked("secret"); }

// Templates the report cannot build on, each with what is wrong with it.
inline QList<std::pair<const char*, QByteArray>> broken() {
  const QByteArray whole = a4();
  return {
      {"not a PDF", "Minutes of the colour meeting\n"},
      {"encrypted", encrypted()},
      {"not to be printed, by its owner's password", locked("", qpdf_r3p_none)},
      {"no pages", noPages()},
      {"truncated", whole.left(whole.size() * 2 / 3)},
      {"a box of 0 points", onePage(0, 0)},
      {"a box of 10^9 points", onePage(1e9, 1e9)},
      {"a box under 72 points", onePage(71, 500)},
  };
}

}  // namespace ReportTemplates
