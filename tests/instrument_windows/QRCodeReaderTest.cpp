/*
 * Checks the decoding of QR codes from pictures and the way a scan fails without a camera. The
 * decoder's input is drawn here by ZXing's writer and then shrunk onto a photo or painted over, so
 * no picture files are needed. The scan tests steer the camera check through an override and count
 * the reader's signals.
 */
#include <QCameraDevice>
#include <QMediaDevices>
#include <QPainter>
#include <QSignalSpy>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>
#include <optional>

#include "instrument_windows/QRCodeReader.h"
#include "instrument_windows/T7NExtensionsCamera.h"

namespace {

// A code drawn by ZXing's writer, black on white, with its quiet zone.
QImage code(ZXing::BarcodeFormat format, const QString& text, int width, int height) {
  // The text goes in as UTF-8 and the character set is named to match, which the case with letters
  // beyond ASCII depends on.
  const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format)
                                      .setEncoding(ZXing::CharacterSet::UTF8)
                                      .setMargin(10)
                                      .encode(text.toStdString(), width, height);
  // The size comes from the matrix, not from the arguments, so the loops below stay inside both
  // the matrix and the picture.
  QImage picture(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
  for (int y = 0; y < matrix.height(); ++y) {
    // Each row is fetched anew because QImage pads its rows to multiples of four bytes; one
    // running pointer would drift at other widths.
    uchar* line = picture.scanLine(y);
    for (int x = 0; x < matrix.width(); ++x) line[x] = matrix.get(x, y) ? 0 : 255;
  }
  return picture;
}

QImage qr(const QString& text) { return code(ZXing::BarcodeFormat::QRCode, text, 240, 240); }

// The code held up to a camera: small, in colour, off-centre on a grey table.
QImage photographed(const QImage& picture) {
  QImage photo(800, 600, QImage::Format_RGB32);
  photo.fill(QColor(120, 118, 110));
  QPainter painter(&photo);
  // A code of 240 pixels is scaled down to 180, three quarters, and sits to the right of the
  // photo's centre.
  painter.drawImage(QRect(430, 250, 180, 180), picture);
  return photo;
}

// Paints over the middle of the code, more than its error correction can repair.
QImage garbled(QImage picture) {
  QPainter painter(&picture);
  const int side = picture.width();
  // For a side of 240 this draws 16 black stripes, 3 wide and 6 apart, from x 72 on and over y 72
  // to 167. The picture came by value, so the caller's copy stays whole.
  for (int x = side * 3 / 10; x < side * 7 / 10; x += 6) painter.fillRect(x, side * 3 / 10, 3, side * 4 / 10, Qt::black);
  return picture;
}

TEST(QRCodeReaderTest, DecodesTheQRCodeOfAPictureAndNothingElse) {
  struct Case {
    const char* what;
    QImage picture;
    std::optional<QString> text;
  };
  const QImage blank(300, 300, QImage::Format_RGB32);
  QImage white = blank;
  // A new QImage has undefined pixels; they are filled before anything is decoded.
  white.fill(Qt::white);
  const Case cases[] = {
      {"tile code", qr("VX-TILE-0042-A7"), QString("VX-TILE-0042-A7")},
      {"text beyond ASCII", qr("Kachel Ø 5 — Prüfung"), QString("Kachel Ø 5 — Prüfung")},
      {"photographed", photographed(qr("VX-TILE-0042-A7")), QString("VX-TILE-0042-A7")},
      {"garbled", garbled(qr("VX-TILE-0042-A7")), std::nullopt},
      {"no code", white, std::nullopt},
      {"another symbology", code(ZXing::BarcodeFormat::Code128, "VX-TILE-0042-A7", 400, 120), std::nullopt},
      {"no picture", QImage(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Failure is an empty optional, not an empty string, for a damaged code, a blank picture, a
    // Code 128 and a null picture alike.
    EXPECT_EQ(QRCodeReader::DecodeQRCode(c.picture), c.text);
  }
}

class QRCodeReaderScanTest : public ::testing::Test {
protected:
  // The override outlives a test, so it is taken back here; otherwise the next test would inherit
  // it.
  void TearDown() override { T7NExtensions::setHasCameraOverride(std::nullopt); }
};

TEST_F(QRCodeReaderScanTest, WithoutACameraTheScanFailsAtOnce) {
  T7NExtensions::setHasCameraOverride(false);
  QRCodeReader reader;
  // The spies are attached before StartScan, because the failure is signalled within that call;
  // the count is read without waiting.
  QSignalSpy failed(&reader, &QRCodeReader::ScanFailed);
  QSignalSpy completed(&reader, &QRCodeReader::ScanCompleted);
  reader.StartScan();
  EXPECT_EQ(failed.count(), 1);
  EXPECT_EQ(completed.count(), 0);
  EXPECT_FALSE(reader.isScanning());
}

TEST_F(QRCodeReaderScanTest, ACameraReportedButNotThereFailsTheScan) {
  // With a real camera the scan could start, and the expected failure would not come.
  if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "this computer has a camera";
  // The camera check now says yes although no device is listed, so the failure has to come from
  // the later step of opening one.
  T7NExtensions::setHasCameraOverride(true);
  QRCodeReader reader;
  QSignalSpy failed(&reader, &QRCodeReader::ScanFailed);
  reader.StartScan();
  EXPECT_EQ(failed.count(), 1);
  EXPECT_FALSE(reader.isScanning());
}

}  // namespace
