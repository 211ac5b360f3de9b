#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

class QWidget;

// Usage analytics as the instrument windows report to it. The analytics client lives higher up:
// it installs its recorder here when it initialises, and until then nothing is recorded.
namespace GA4 {

// Key and value pairs that go with an event, in order.
using Parameters = QList<std::pair<QString, QVariant>>;
using ScreenRecorder = std::function<void(const QString& screenTitle, const QString& className, QWidget* window,
                                          const Parameters& parameters)>;

// Records a view of the screen; does nothing before the analytics client is initialised.
void ScreenChanged(const QString& screenTitle, const QString& className, QWidget* window,
                   const Parameters& parameters);

// Installed by the analytics client once initialised; an empty recorder stops the recording.
void setScreenRecorder(ScreenRecorder recorder);

}  // namespace GA4
