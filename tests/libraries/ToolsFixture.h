#pragma once

#include <QList>
#include <QStringList>
#include <cmath>
#include <memory>

#include "colour/T7NCMProfiles.h"
#include "colour/T7NCMToleranceSet.h"
#include "colour/T7NGUI.h"
#include "colour/cmSpectral.h"
#include "colour/cmSpectralSet.h"
#include "controls/MainGUIHook.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "portal_state/QVDPortal.h"
#include "support/ColourManagementFixture.h"

// The tools on a fresh profile store: colour science started on the profiles a test ships or
// adds, a current tolerance set of its own, analytics events and plain messages recorded.
class ToolsTest : public ColourManagementTest {
protected:
  void SetUp() override {
    ColourManagementTest::SetUp();
    T7NGUI::ensureColorsLoaded();
    MainGUI::setCurrent(nullptr);
    GA4::setEventRecorder([this](const QString& name, const GA4::Parameters& parameters) {
      events << name;
      eventParameters << parameters;
    });
    GA4::setScreenRecorder([this](const QString& title, const QString&, QWidget*, const GA4::Parameters&) {
      screens << title;
    });
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      messages << question.title + QStringLiteral("|") + question.text;
      return QVariant(0);
    });
  }

  // Starts colour science on what was shipped and added; the tolerance set names `profile`.
  void startColourScience(const QString& profile = {}, T7NCM::MeasurementModes condition = T7NCM::MeasurementModes::M0) {
    T7NCM::Initialize();
    auto tolerances = std::make_shared<T7NCM::ToleranceSet>();
    tolerances->CMYKProfileName = profile;
    tolerances->defaultMCondition = condition;
    T7NCM::setDefaultTolerance(tolerances);
  }

  // A flat spectrum: a neutral grey whose reflectance is `level` everywhere.
  static std::shared_ptr<cmSpectral> grey(double level, const QString& condition = QStringLiteral("M0")) {
    return std::make_shared<cmSpectral>(QList<double>(36, level), condition);
  }
  // A greenish blue: high reflectance at short wavelengths, falling towards the red, so that
  // a* and b* are both negative.
  static std::shared_ptr<cmSpectral> teal(const QString& condition = QStringLiteral("M0")) {
    QList<double> bands;
    for (int i = 0; i < 36; ++i) bands << 0.75 - 0.6 * i / 35.0;
    return std::make_shared<cmSpectral>(bands, condition);
  }
  static cmSpectralSet reading(const QList<std::shared_ptr<cmSpectral>>& spectra) { return cmSpectralSet(spectra); }

  QStringList events;
  QList<GA4::Parameters> eventParameters;
  QStringList screens;
  QVDPortal::PortalState portal;  // nobody signed in, for the library lookup's list
  QStringList messages;  // "title|text"
};
