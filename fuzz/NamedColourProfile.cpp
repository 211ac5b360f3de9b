// An ICC named-colour profile, as a library import reads one.
#include <lcms2.h>

#include "colour/NamedColourProfile.h"
#include "fuzz/FuzzTarget.h"

ORVEL_FUZZ_TARGET(NamedColourProfile) {
  cmsHPROFILE profile = cmsOpenProfileFromMem(data, cmsUInt32Number(size));
  if (!profile) return;
  for (const T7NCM::NamedColourEntry& entry : T7NCM::namedColourEntries(profile)) (void)entry.name.size();
  cmsCloseProfile(profile);
}
