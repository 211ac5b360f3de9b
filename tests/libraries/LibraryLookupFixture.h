#pragma once

#include <QDir>
#include <QTest>
#include <memory>

#include "colour/CMLab.h"
#include "colour/cmSpectral.h"
#include "colour/cmSpectralSet.h"
#include "colour_views/LibraryColors.h"
#include "colour_views/SpotLibraryListBox.h"
#include "libraries/LibraryLookupControl.h"
#include "library_store/SpotColorLibrary.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "platform/GA4.h"
#include "platform/ModalQuestions.h"
#include "portal_state/QVDPortal.h"
#include "preferences/Preferences.h"
#include "preferences/T7NDictionary.h"
#include "support/GraphsTestSupport.h"
#include "support/TempFolder.h"

// The lookup at its design size in a fresh home: colour science running, the light theme, user
// libraries in the home's library folder, preferences and credentials of its own. Messages are
// recorded as "title: text" and analytics events with their pairs. The tool is made by `open`,
// so that a test can set preferences first.
class LibraryLookupTest : public GraphsTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(mHome.enter());
    GraphsTest::SetUp();
    SpotColorLibrary::Init();
    preferences = std::make_unique<T7NDictionary>(mHome.path("Orvel.prefs"), QString());
    T7NApp::setPreferences(preferences.get());
    credentials = std::make_shared<InMemoryCredentialStore>();
    Credentials::setStore(credentials);
    ModalQuestions::setAnswerer([this](const ModalQuestions::Question& question) {
      messages << question.title + QStringLiteral(": ") + question.text;
      return QVariant(0);
    });
    GA4::setEventRecorder([this](const QString& name, const GA4::Parameters& pairs) { events.append({name, pairs}); });
  }
  void TearDown() override {
    lookup.reset();
    preferences.reset();
    GraphsTest::TearDown();
    mHome.leave();
  }

  void open(QSize size = LibraryLookupControl::kDesignSize) {
    lookup = std::make_unique<LibraryLookupControl>(portalState);
    lookup->resize(size);
    lookup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lookup.get()));
  }

public:
  static std::shared_ptr<CMLab> named(const QString& name, double L, double a, double b,
                                      const QString& illuminant = "D50", const QString& mode = "M0") {
    auto colour = std::make_shared<CMLab>(L, a, b, illuminant, "2");
    colour->name = name;
    colour->MeasurementMode = mode;
    return colour;
  }
  // A flat reflectance: a neutral grey whose lightness grows with `level`.
  static std::shared_ptr<cmSpectral> grey(const QString& name, double level, const QString& mode = "M0") {
    auto spectrum = std::make_shared<cmSpectral>(QList<double>(36, level), mode);
    spectrum->name = name;
    spectrum->DefaultIll = "D50";
    spectrum->DefaultObs = "2";
    return spectrum;
  }
  static cmSpectralSet reading(double level, const QString& mode = "M0") {
    return cmSpectralSet(QList<std::shared_ptr<cmSpectral>>{grey("reading", level, mode)});
  }

protected:
  // A user library holding the colours, picked in the lookup's local list.
  void pickLibrary(const QString& name, const QList<std::shared_ptr<CMColor>>& colours) {
    auto library = SpotColorLibrary::createLibrary(name);
    ASSERT_TRUE(library && library->Live());
    for (const auto& colour : colours) ASSERT_TRUE(library->addColor(colour));
    lookup->libraryList->listLIbraries(name);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lookup->CurrentLibrary() && lookup->CurrentLibrary()->Colors.size() == colours.size(); }, 3000));
  }

  static QStringList names(const LibraryColors* list) {
    QStringList shown;
    for (const auto& colour : list->GetAllColors()) shown << colour->name;
    return shown;
  }
  QStringList takeMessages() { return std::exchange(messages, {}); }

  QVDPortal::PortalState portalState;  // before the tool, which reads it until it goes
  std::unique_ptr<LibraryLookupControl> lookup;
  std::unique_ptr<T7NDictionary> preferences;
  std::shared_ptr<InMemoryCredentialStore> credentials;
  QStringList messages;
  QList<std::pair<QString, GA4::Parameters>> events;

private:
  FreshHome mHome;
};
