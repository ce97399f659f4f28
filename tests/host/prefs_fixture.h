// What the preferences tests share: the dialog and its tree and pages found
// as the user sees them, the controls changed as the user changes them, keys
// and clicks with the host's pointer, and the fixture that starts each test
// from a placed viewer.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

namespace host::prefs {

HWND prefsDialog();
HWND tree();

struct TreeItem {
    std::string title;
    HTREEITEM item;
    HTREEITEM parent;
    LPARAM data;
};

// The items a user sees, top to bottom (only those whose parents are open).
std::vector<TreeItem> visibleItems();
std::vector<HWND> pages();
HWND shownPage();

// Selects a page by its tree title, as a click on it does; the page shown.
HWND openPage(const char* title);
HWND openPreferences(TestHost& h, const char* title);
void closePreferencesDialog();

// A page's control changed as the user changes it.
void click(HWND page, int id);
// Typed or pasted over the whole text: the box's limit applies and it tells
// its page (a several-line box does not for WM_SETTEXT).
void type(HWND page, int id, const char* text);
void choose(HWND page, int id, int position);
std::string textOf(HWND page, int id);
bool ticked(HWND page, int id);
bool enabled(HWND page, int id);
std::string listText(HWND page, int id);

inline constexpr const char* kSkinText = "[Text]\r\nNormal=#00FF00\r\nCurrent=#FFFFFF\r\nNormalBG=#102030\r\n"
                                         "SelectedBG=#0000C8\r\nFont=Arial\r\n";

// The ink of a capture inside the viewer's content area.
folvane::Rect inkBounds(const Capture& shot, bool (*isInk)(uint32_t));
bool isGreen(uint32_t p);

// A song with a tag and no images: the viewer shows its text.
std::string textSong(const char* name);

// A key as the user presses it, with Shift or Alt held around it.
struct Key {
    WORD vk;
    WORD held = 0; // VK_SHIFT, VK_MENU or 0
};
void press(const Key& k);

// A click with the host's pointer: into a control of the shown page, or
// (id 0) on the tree's empty foot, which gives the tree the focus and keeps
// the page.
void clickOn(HWND page, int id);

// Where the keyboard focus is: a control id of the shown page, or of the
// dialog itself (the tree, "Close"), as "page:<id>" or "dialog:<id>".
std::string focusName(HWND page);
std::string inPage(int id);
std::string inDialog(int id);

class Prefs : public testing::Test {
protected:
    void SetUp() override {
        writePluginIni(placedAt(600, 300));
        writeHostIni({{"hilite", "1"}});
    }
    void TearDown() override { removeFile(pluginIniPath()); }
};

} // namespace host::prefs
