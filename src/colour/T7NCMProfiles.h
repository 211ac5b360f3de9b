#pragma once

#include <QList>
#include <QString>
#include <lcms2.h>
#include <memory>

class CMCMYK;
class CMLab;
class CMRGB;

// Colour management through Little CMS 2: the owners of its profile and transform handles, the
// store of CMYK output profiles, the start-up of the colour-science module and the fixed
// transforms between CMYK, Lab, XYZ and sRGB.
//
// Threads: the folders, the profile lists and the fixed transforms are written (Initialize, the
// setters, the settings window's changes to the lists) only on the user-interface thread, and
// read from any thread only while no setter runs; nothing here locks. The current tolerance set
// follows the same rule (T7NCMToleranceSet.h).
namespace T7NCM {

// One open Little CMS profile; the handle is closed when the last holder lets go.
class ICCProfile {
public:
  // Opens an ICC file for reading. IOException when the file cannot be read or is no profile.
  static std::shared_ptr<ICCProfile> openFile(const QString& path);
  // Built-in profiles: version 4 Lab with the D50 white, sRGB, and XYZ.
  static std::shared_ptr<ICCProfile> createLab4();
  static std::shared_ptr<ICCProfile> createSRGB();
  static std::shared_ptr<ICCProfile> createXYZ();
  // Takes ownership of a handle made elsewhere; RuntimeException for a null handle.
  static std::shared_ptr<ICCProfile> adopt(cmsHPROFILE handle, const QString& file = {});

  ~ICCProfile();
  ICCProfile(const ICCProfile&) = delete;
  ICCProfile& operator=(const ICCProfile&) = delete;

  cmsHPROFILE handle() const { return mHandle; }
  // The file the profile was opened from; empty for a built-in profile.
  const QString& file() const { return mFile; }
  // The ICC description for empty language and country codes, as Little CMS gives it.
  QString description() const;
  // The profile's own name: its description, or its file name when the description is empty.
  QString name() const;
  cmsColorSpaceSignature colorSpace() const;
  cmsProfileClassSignature deviceClass() const;
  // Pixel format of the profile's own colour space in floating point of the given width.
  cmsUInt32Number floatFormat(cmsUInt32Number bytesPerChannel) const;

private:
  ICCProfile(cmsHPROFILE handle, const QString& file);

  cmsHPROFILE mHandle;
  QString mFile;
};

// One Little CMS transform; the handle is deleted when the last holder lets go.
class ColorTransform {
public:
  // nullptr when Little CMS cannot make the transform.
  static std::shared_ptr<ColorTransform> create(const ICCProfile& input, cmsUInt32Number inputFormat,
                                                const ICCProfile& output, cmsUInt32Number outputFormat,
                                                cmsUInt32Number intent, cmsUInt32Number flags);

  ~ColorTransform();
  ColorTransform(const ColorTransform&) = delete;
  ColorTransform& operator=(const ColorTransform&) = delete;

  cmsHTRANSFORM handle() const { return mHandle; }
  // Whether one pixel on each side is packed, floating-point and of this many channels and
  // bytes per channel: the check that keeps a one-pixel buffer from being overrun.
  bool hasLayout(cmsUInt32Number inputChannels, cmsUInt32Number inputBytes, cmsUInt32Number outputChannels,
                 cmsUInt32Number outputBytes) const;
  void apply(const void* input, void* output, cmsUInt32Number pixels = 1) const;

private:
  explicit ColorTransform(cmsHTRANSFORM handle) : mHandle(handle) {}

  cmsHTRANSFORM mHandle;
};

// The transform every conversion of the program uses: absolute colorimetric with black-point
// compensation, CMYK pixels as four 32-bit floats in per cent, every other space as 64-bit
// floats. nullptr when Little CMS cannot make it.
std::shared_ptr<ColorTransform> createTransform(const ICCProfile& input, const ICCProfile& output);

// --- Folders and profile lists -------------------------------------------------------------

// The application data folder and its "cmyk" child, the store of every CMYK profile the user
// can choose. Set by the start-up before Initialize; empty until then.
QString systemFolder();
void setSystemFolder(const QString& folder);
QString cmykFolder();
void setCmykFolder(const QString& folder);

// The shipped CMYK profiles and those the user added, each in display-name order. The settings
// window appends to and removes from AddedProfiles, then calls sortAppProfiles.
QList<std::shared_ptr<ICCProfile>>& appProfiles();
QList<std::shared_ptr<ICCProfile>>& AddedProfiles();

// Copies every ".icc" file of the resources folder into cmykFolder unless a file of that name is
// already there. IOException when a copy fails.
void EnsureProfilesLoaded();
// Fills appProfiles and AddedProfiles from the ".icc" and ".icm" files of cmykFolder: CMYK
// profiles only; a file that cannot be opened is skipped. A profile counts as shipped when the
// resources folder has a file of its name.
void scanProfileStore();
// Sorts each list by itself by display name.
void sortAppProfiles();

// The system's colour-profile folder (on this platform "/usr/share/color/icc"); it need not
// exist. Tests redirect it; an empty folder goes back to the system's.
QString getSystemProfileFolder();
void setSystemProfileFolder(const QString& folder);

// Names of the profile's colour space ("CMYK", "Lab", "6color", "MCH6", "?") and device class
// ("Output", "NamedColor", "?"). NilObjectException for no profile.
QString ColorSpaceName(const std::shared_ptr<ICCProfile>& profile);
QString DeviceClassName(const std::shared_ptr<ICCProfile>& profile);

// --- Start-up and fixed transforms ---------------------------------------------------------

// Start-up of the colour-science module, once per run after systemFolder and cmykFolder are set:
// fills the result pictures, copies and scans the profile store, builds the fixed transforms and
// reads the current tolerance set from "tolerance.json". Without the CMYK folder only the profile
// scan is skipped. Errors of Little CMS and of copying pass to the caller.
void Initialize();

// The fixed transforms that Initialize builds; nullptr before it ran. The two CMYK transforms go
// through "Generic CMYK Profile.icc" of the resources folder and stay nullptr without it.
std::shared_ptr<ColorTransform> cmykToLabTransform();
std::shared_ptr<ColorTransform> CMYKtoScreenRGBTransform();
std::shared_ptr<ColorTransform> LabTosRGBTransform();
std::shared_ptr<ColorTransform> Lab2XYZTransform();
std::shared_ptr<ColorTransform> XYZ2LabTransform();

// Forgets every profile, transform, folder and the current tolerance set (tests only).
void resetColourManagement();

// CMYK (per cent) through a CMYK-to-Lab transform, cmykToLabTransform when none is given. The
// result is D50 Lab and labelled "D50", "2". NilObjectException for no value or no transform.
std::shared_ptr<CMLab> CMYK2Lab(const std::shared_ptr<CMCMYK>& cmyk,
                                const std::shared_ptr<ColorTransform>& transform = {});
// Lab through a Lab-to-CMYK transform; nullptr when the value or the transform is missing.
// A transform of another pixel layout raises UnsupportedOperationException in both directions.
std::shared_ptr<CMCMYK> Lab2CMYK(const std::shared_ptr<CMLab>& lab,
                                 const std::shared_ptr<ColorTransform>& transform);

// XYZ on the 100 scale to D50 Lab, and D50 Lab to XYZ on the 100 scale, through the built-in
// profiles. NilObjectException before Initialize.
QList<double> XYZ2Lab(double X, double Y, double Z);
QList<double> Lab2XYZ(double L, double a, double b);

// The value's L*, a*, b* taken as D50 Lab, as sRGB on the 0 to 255 scale, unclamped.
// NilObjectException for no value or before Initialize.
std::shared_ptr<CMRGB> Lab2sRGB(const std::shared_ptr<CMLab>& lab);

}  // namespace T7NCM
