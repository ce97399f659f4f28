// plugin.ini over the platform's private-profile functions, and the host's
// Winamp.ini, read at the moment of use.
#pragma once

#include <windows.h>

namespace folvane {

extern char settingsFilePath[MAX_PATH];     // plugin.ini beside the module
extern char hostSettingsFilePath[MAX_PATH]; // the host's own settings file (Winamp.ini)

void buildSettingsPaths();
void findHostSettingsFile(char* path); // MAX_PATH bytes
void loadSettingsFromFile(); // all of them, from nothing
// The viewer has taken its first place: a close that finds it there leaves
// the place's keys as the file has them.
void noteViewerPlaceTaken();
// The settings with the viewer's place as it runs (while full screen, its
// place before), written only where they differ from the file's.
void saveSettingsToFile();
int hostIniInt(const char* key, int defaultValue); // Winamp.ini, section "Winamp"

} // namespace folvane
