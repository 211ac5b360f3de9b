#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

class QWidget;

// Usage analytics as the program's windows report to it. The analytics client lives higher up:
// it installs its recorders here when it initialises, and until then nothing is recorded.
namespace GA4 {

// Key and value pairs that go with an event, in order. A value is a QString, a qint64 or a
// double, and keeps that kind up to what is sent.
using Parameters = QList<std::pair<QString, QVariant>>;
using ScreenRecorder = std::function<void(const QString& screenTitle, const QString& className, QWidget* window,
                                          const Parameters& parameters)>;
using EventRecorder = std::function<void(const QString& eventName, const Parameters& parameters)>;
using ContextClearer = std::function<void()>;

// Records a view of the screen; does nothing before the analytics client is initialised.
void ScreenChanged(const QString& screenTitle, const QString& className, QWidget* window,
                   const Parameters& parameters);

// Records an event under its name as given, white space included; does nothing before the
// analytics client is initialised, nor for a name that is blank.
void AddEvent(const QString& eventName, const Parameters& parameters = {});

// Forgets who is signed in: the analytics user becomes the installation's anonymous one again.
// Called as the portal signs out; does nothing before the analytics client is initialised.
void ClearAnalyticsContext();

// Installed by the analytics client once initialised; an empty recorder stops the recording.
void setScreenRecorder(ScreenRecorder recorder);
void setEventRecorder(EventRecorder recorder);
void setContextClearer(ContextClearer clearer);

}  // namespace GA4
