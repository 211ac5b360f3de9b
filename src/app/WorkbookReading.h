#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class ProgressWheel;
class QWidget;
namespace ExcelReader {
class Workbook;
}

namespace Shell {

// Reads a workbook on a worker thread while a progress wheel turns over the window, which
// stays responsive: a large workbook takes seconds to read, and a refused one as long to find
// out. The workbook then goes to the import hook (ExcelImport), or the reason it could not be
// read to the user.
class WorkbookReading : public QObject {
  Q_OBJECT
public:
  // Starts reading `file` over `window`, the workbook to be passed on under `name`; does
  // nothing while another read is under way.
  static void start(QWidget* window, const QString& file, const QString& name);
  // Whether a read is under way.
  static bool running();

signals:
  // The workbook was passed on, or the user told why not.
  void finished();

private:
  struct Outcome {
    std::shared_ptr<ExcelReader::Workbook> workbook;
    QString problem;  // why it could not be read; empty when it was
  };

  WorkbookReading(QWidget* window, QString name);
  void done();

  QString mName;
  QPointer<ProgressWheel> mWheel;
  QFutureWatcher<Outcome> mWatcher;
};

}  // namespace Shell
