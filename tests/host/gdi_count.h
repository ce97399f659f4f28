// Counts the GDI objects that the plug-in's module makes and has not deleted
// yet. The platform's own count (GetGuiResources) is not kept under Wine, so
// the host patches the module's import table: the functions that make a DC,
// bitmap, font or brush, and DeleteObject and DeleteDC, go through counting
// wrappers. Objects that change hands (a bitmap loaded into a surface) stay
// counted until somebody deletes them, which is what a leak check needs.
#pragma once

#include <windows.h>

#include <string>

namespace host {

// Patches module's imports; safe to call once per load of the module.
void countGdiObjectsOf(HMODULE module);
// Objects made through the patched imports and not deleted since.
long liveGdiObjects();
// How often the module has opened the file through the C library (_wfopen)
// since it was loaded (the path compared without case).
int timesOpened(const std::wstring& path);
// While set, the module's CreateCompatibleBitmap fails, as when the system
// has run out of GDI memory.
void refuseBitmaps(bool refuse);

} // namespace host
