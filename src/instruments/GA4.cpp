#include "instruments/GA4.h"

namespace {

// Read and set on the user-interface thread only.
GA4::ScreenRecorder& screenRecorder() {
  static GA4::ScreenRecorder recorder;
  return recorder;
}

}  // namespace

namespace GA4 {

void ScreenChanged(const QString& screenTitle, const QString& className, QWidget* window,
                   const Parameters& parameters) {
  if (const ScreenRecorder& record = screenRecorder()) record(screenTitle, className, window, parameters);
}

void setScreenRecorder(ScreenRecorder recorder) { screenRecorder() = std::move(recorder); }

}  // namespace GA4
