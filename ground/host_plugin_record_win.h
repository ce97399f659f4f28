// The record that a general-purpose plug-in hands the host; its layout is
// fixed by the host's plug-in interface. Shared by the plug-in and the test
// host, which stands in for the player.
#pragma once

#include <windows.h>

namespace folvane {

struct HostPluginRecord {
    int version;
    const char* description;
    int (*init)();
    void (*config)();
    void (*quit)();
    HWND hwndParent;         // written by the host before init
    HINSTANCE hDllInstance;  // likewise
};

} // namespace folvane
