#pragma once

#include <QList>
#include <QWidget>
#include <map>
#include <memory>

class CMLab;
class ColorBarPatchDefinition;
class ListBox;
class MeasurementCompare;
class RoundRectangle;
class SimpleButton;
class ThemeLabel;
class cmSpectral;
class cmSpectralSet;

namespace T7NCM {
class ColorTransform;
class ICCProfile;
}  // namespace T7NCM

// The CMYK calculator of the tools panel (second page): the ink percentages a chosen CMYK
// profile needs for the last sample, and the sample against its round trip through that profile
// (Lab to CMYK and back) in the comparison view. The profile list opens on the tolerance set's
// CMYK profile; the wide sample button shows the sample and removes it when pressed.
class CMYKLookupControl : public QWidget {
  Q_OBJECT
public:
  static constexpr QSize kDesignSize{1696, 444};

  explicit CMYKLookupControl(QWidget* parent = nullptr);
  ~CMYKLookupControl() override;

  // A reading the tools panel received while this tool is on show: its spectrum in the tolerance
  // set's measurement condition becomes the sample. A reading without one changes nothing.
  void SetMeasurement(const cmSpectralSet& measurement);
  // Hands the patch to the comparison view; no patch empties it.
  void showComparison(const std::shared_ptr<ColorBarPatchDefinition>& patch);
  void Ping() { updateResults(); }

  // The second line under a row of one of the seven characterised reference printing
  // conditions' profiles (whole row text, letter case ignored); empty for any other row.
  static QString printCondition(const QString& rowText);

  std::shared_ptr<CMLab> measurementSample;           // the sample's Lab; none without a sample
  std::shared_ptr<cmSpectral> MeasurementSpectral;    // the sample's spectrum; none without a sample

  RoundRectangle* Yellow() const { return mYellow; }
  ThemeLabel* YellowLabel() const { return mYellowLabel; }
  RoundRectangle* Black() const { return mBlack; }
  ThemeLabel* BlackLabel() const { return mBlackLabel; }
  RoundRectangle* Magenta() const { return mMagenta; }
  ThemeLabel* MagentaLabel() const { return mMagentaLabel; }
  RoundRectangle* Cyan() const { return mCyan; }
  ThemeLabel* CyanLabel() const { return mCyanLabel; }
  ThemeLabel* YellowValue() const { return mYellowValue; }
  ThemeLabel* BlackValue() const { return mBlackValue; }
  ThemeLabel* magentaValue() const { return mMagentaValue; }
  ThemeLabel* cyanValue() const { return mCyanValue; }
  ListBox* Profiles() const { return mProfiles; }
  ThemeLabel* Label7() const { return mLabel7; }
  SimpleButton* SampleButton() const { return mSampleButton; }
  SimpleButton* ReloadProfileButton() const { return mReloadProfileButton; }
  MeasurementCompare* MeasurementCompare1() const { return mMeasurementCompare1; }

  // The profile of the selected row, or none.
  std::shared_ptr<T7NCM::ICCProfile> CMYKProfile() const { return mCMYKProfile; }
  // Whether both transforms of the selected profile are at hand.
  bool hasTransforms() const { return mForward && mBackward; }

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  // The patch the comparison view shows, which a reading's analytics event describes.
  std::shared_ptr<ColorBarPatchDefinition> mComparedPatch;

  struct Transforms {
    std::shared_ptr<T7NCM::ColorTransform> forward, backward;
  };
  using Profile = std::shared_ptr<T7NCM::ICCProfile>;

  void CreateControls();
  void createInkColumn();
  ThemeLabel* label(QWidget* parent, const QString& text, const QString& face, const QRect& frame, int locks);
  RoundRectangle* swatch(const QColor& ink, const QRect& frame);
  SimpleButton* button(const QString& caption, double fontSize, const QRect& frame, int locks);

  void Event_Opening();
  void Profiles_SelectionChanged();
  void SampleButton_Pressed();
  void ShowLoadedProfiles();
  // The settings window added or removed a profile.
  void followLoadedProfiles();
  void BuildTransforms();
  const Transforms& transformsFor(const Profile& profile);
  void updateResults();
  void showSampleOnButton();
  void setValueTexts(const QStringList& texts);

  RoundRectangle* mYellow = nullptr;
  ThemeLabel* mYellowLabel = nullptr;
  RoundRectangle* mBlack = nullptr;
  ThemeLabel* mBlackLabel = nullptr;
  RoundRectangle* mMagenta = nullptr;
  ThemeLabel* mMagentaLabel = nullptr;
  RoundRectangle* mCyan = nullptr;
  ThemeLabel* mCyanLabel = nullptr;
  ThemeLabel* mYellowValue = nullptr;
  ThemeLabel* mBlackValue = nullptr;
  ThemeLabel* mMagentaValue = nullptr;
  ThemeLabel* mCyanValue = nullptr;
  ListBox* mProfiles = nullptr;
  ThemeLabel* mLabel7 = nullptr;
  SimpleButton* mSampleButton = nullptr;
  SimpleButton* mReloadProfileButton = nullptr;
  MeasurementCompare* mMeasurementCompare1 = nullptr;

  QList<Profile> mRowProfiles;  // the tag of each row of Profiles, in row order
  Profile mCMYKProfile;
  std::shared_ptr<T7NCM::ColorTransform> mForward, mBackward;
  // Each profile's two transforms, built the first time it is chosen and kept while it is listed.
  std::map<Profile, Transforms> mTransformCache;
  bool mOpened = false;
};
