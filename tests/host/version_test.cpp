// The DLL's version resource, read back as the file's properties show it,
// against the build's one version number; and the description the player
// lists, which must carry the same number.

#include <gtest/gtest.h>

#include <string>

#include "res/version.h"
#include "tests/host/file_version.h"
#include "tests/host/test_host.h"

using namespace host;

namespace {

std::string builtDll() { return pluginsFolder() + "\\gen_folvane.dll"; }

} // namespace

TEST(Version, ResourceCarriesTheBuildsVersion) {
    // Taken apart here from the text alone, so that a wrong numeric part
    // handed to the resource compiler (a minor 02 read as octal, a part
    // dropped) shows.
    WORD expected[4];
    ASSERT_TRUE(versionNumbers(FOLVANE_VERSION_TEXT, expected)) << FOLVANE_VERSION_TEXT;
    FileVersionInfo v = readFileVersionInfo(builtDll());
    ASSERT_TRUE(v.found) << "no version resource in " << builtDll();
    const DWORD ms = MAKELONG(expected[1], expected[0]), ls = MAKELONG(expected[3], expected[2]);
    EXPECT_EQ(v.fileVersionMS, ms);
    EXPECT_EQ(v.fileVersionLS, ls);
    EXPECT_EQ(v.productVersionMS, ms);
    EXPECT_EQ(v.productVersionLS, ls);
    EXPECT_EQ(v.fileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(v.fileVersion, FOLVANE_VERSION_TEXT);
    EXPECT_EQ(v.productVersion, FOLVANE_VERSION_TEXT);
    EXPECT_EQ(v.originalFilename, "gen_folvane.dll");
    EXPECT_EQ(v.productName, FOLVANE_PRODUCT_NAME);
    EXPECT_EQ(v.fileDescription, FOLVANE_PRODUCT_NAME " Plug-in");
    EXPECT_EQ(v.legalCopyright, FOLVANE_COPYRIGHT);
}

TEST(Version, DescriptionCarriesTheResourcesVersion) {
    FileVersionInfo v = readFileVersionInfo(builtDll());
    ASSERT_TRUE(v.found);
    removeFile(pluginIniPath());
    writeHostIni({});
    TestHost h;
    ASSERT_TRUE(h.loadPlugin());
    ASSERT_NE(h.pluginRecord()->description, nullptr);
    EXPECT_EQ(std::string(h.pluginRecord()->description),
              v.productName + " Plug-in v" + v.productVersion + " (gen_folvane.dll)");
    h.unloadPlugin();
    removeFile(pluginIniPath());
}
