// The Information page: the release history that the module carries.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "res/resource_ids.h"
#include "tests/host/prefs_fixture.h"
#include "tests/host/test_host.h"

using namespace host;
using namespace host::prefs;

// The expected text is read from the loaded module's own resource, so the history can grow without
// this test being edited.
TEST_F(Prefs, InformationShowsTheWholeReleaseHistoryReadOnly) {
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    HRSRC found = FindResourceA(h.module(), MAKEINTRESOURCEA(IDR_RELEASE_HISTORY), "Info");
    ASSERT_NE(found, nullptr);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(h.module(), found)));
    // Resource data carries no promised terminator, so its length has to come from SizeofResource.
    const std::string resource(bytes, SizeofResource(h.module(), found));
    EXPECT_GT(resource.size(), 1000u);
    // A multi-line edit control breaks lines at CR LF, not at a bare LF.
    EXPECT_NE(resource.find("\r\n"), std::string::npos);
    HWND p = openPreferences(h, "Information");
    HWND box = GetDlgItem(p, IDC_INFO_TEXT);
    // The spare 16 bytes let surplus text show: for 2000 bytes, up to 2015 characters come back,
    // where an exact buffer would cut them off.
    std::string shown(resource.size() + 16, '\0');
    shown.resize(GetWindowTextA(box, shown.data(), static_cast<int>(shown.size())));
    EXPECT_EQ(shown, resource); // whole, and nothing read past its end
    EXPECT_NE(GetWindowLongA(box, GWL_STYLE) & ES_READONLY, 0);
    EXPECT_NE(GetWindowLongA(box, GWL_STYLE) & WS_VSCROLL, 0);
}
