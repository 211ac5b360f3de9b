/*
 * Passes what the windows report on to three replaceable callbacks. Each is held in a
 * function-local static that starts empty, and while it is empty its reporting call does nothing.
 * The setters put a callback in place or, given an empty one, take it out; a process reset takes
 * out all three.
 */
#include "platform/GA4.h"

#include "platform/ProcessState.h"

namespace {

// Read and set on the user-interface thread only.
GA4::ScreenRecorder& screenRecorder() {
  static GA4::ScreenRecorder recorder;
  return recorder;
}

GA4::EventRecorder& eventRecorder() {
  static GA4::EventRecorder recorder;
  return recorder;
}

GA4::ContextClearer& contextClearer() {
  static GA4::ContextClearer clearer;
  return clearer;
}

}  // namespace

namespace GA4 {

void ScreenChanged(const QString& screenTitle, const QString& className, QWidget* window,
                   const Parameters& parameters) {
  if (const ScreenRecorder& record = screenRecorder()) record(screenTitle, className, window, parameters);
}

void AddEvent(const QString& eventName, const Parameters& parameters) {
  const EventRecorder& record = eventRecorder();
  // Trimming only tests for a blank name: " " is dropped, while " Open " reaches the recorder with
  // its spaces.
  if (record && !eventName.trimmed().isEmpty()) record(eventName, parameters);
}

void ClearAnalyticsContext() {
  if (const ContextClearer& clear = contextClearer()) clear();
}

void setScreenRecorder(ScreenRecorder recorder) { screenRecorder() = std::move(recorder); }

void setEventRecorder(EventRecorder recorder) { eventRecorder() = std::move(recorder); }

void setContextClearer(ContextClearer clearer) { contextClearer() = std::move(clearer); }

// A fresh process records nothing until the analytics client starts or a test listens.
const ProcessState::OnReset kResetWithTheProcess([] {
  setScreenRecorder({});
  setEventRecorder({});
  setContextClearer({});
});

}  // namespace GA4
