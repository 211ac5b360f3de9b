#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "platform/GA4.h"

// Each pair as "key=value kind", the kind as the value holds it ("qlonglong", "QString", "double").
inline QStringList rendered(const GA4::Parameters& parameters) {
  QStringList pairs;
  for (const auto& [key, value] : parameters) pairs << QString("%1=%2 %3").arg(key, value.toString(), value.typeName());
  return pairs;
}

// Records the usage analytics for as long as it lives: each screen as "screen <title> <class>"
// and each event as "event <name>", with its pairs and, for a screen, its window.
class AnalyticsLog {
public:
  AnalyticsLog() {
    GA4::setScreenRecorder([this](const QString& title, const QString& className, QWidget* window,
                                  const GA4::Parameters& parameters) {
      note("screen " + title + " " + className, parameters);
      windows << window;
    });
    GA4::setEventRecorder([this](const QString& name, const GA4::Parameters& parameters) {
      note("event " + name, parameters);
      windows << nullptr;
    });
  }
  ~AnalyticsLog() {
    GA4::setScreenRecorder({});
    GA4::setEventRecorder({});
  }
  AnalyticsLog(const AnalyticsLog&) = delete;
  AnalyticsLog& operator=(const AnalyticsLog&) = delete;

  QStringList records;
  QList<QStringList> parameters;
  QList<QPointer<QWidget>> windows;

private:
  void note(const QString& record, const GA4::Parameters& pairs) {
    records << record;
    parameters << rendered(pairs);
  }
};
