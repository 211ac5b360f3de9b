#include "app/WorkbookReading.h"

#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include "controls/ProgressWheel.h"
#include "io/ExcelImport.h"
#include "io/Workbook.h"
#include "platform/Errors.h"
#include "preferences/Preferences.h"
#include "texts/Translations.h"

namespace Shell {

namespace {

constexpr int kWheelSize = 32;

QPointer<WorkbookReading> gRunning;

}  // namespace

void WorkbookReading::start(QWidget* window, const QString& file, const QString& name) {
  if (running()) return;
  auto* reading = new WorkbookReading(window, name);
  gRunning = reading;
  reading->mWatcher.setFuture(QtConcurrent::run([file]() -> Outcome {
    try {
      return {ExcelReader::Workbook::Open(file), {}};
    } catch (const RuntimeException& error) {  // names the file and the problem
      return {nullptr, error.message()};
    } catch (const std::exception& error) {
      return {nullptr, QString::fromUtf8(error.what())};
    }
  }));
}

bool WorkbookReading::running() { return !gRunning.isNull(); }

WorkbookReading::WorkbookReading(QWidget* window, QString name)
    : QObject(window), mName(std::move(name)), mWheel(new ProgressWheel(window)) {
  mWheel->setGeometry((window->width() - kWheelSize) / 2, (window->height() - kWheelSize) / 2, kWheelSize, kWheelSize);
  mWheel->raise();
  mWheel->show();
  connect(&mWatcher, &QFutureWatcherBase::finished, this, &WorkbookReading::done);
}

void WorkbookReading::done() {
  delete mWheel;
  gRunning = nullptr;
  const Outcome outcome = mWatcher.result();
  if (outcome.problem.isEmpty())
    ExcelImport::ProcessWorkbook(outcome.workbook, mName);
  else
    T7NApp::T7NMessageBox(Translations::kCannotRead(), outcome.problem);
  emit finished();
  deleteLater();
}

}  // namespace Shell
