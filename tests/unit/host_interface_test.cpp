#include "ground/host_interface.h"

#include <gtest/gtest.h>

using namespace folvane;

// Which player is asked what, and which answers are read as texts.
TEST(HostInterface, MessagesGoOnlyToPlayersThatHaveThem) {
    struct Case {
        int line;
        uint32_t version;
        bool wideNames, settingsFile;
    } kCases[] = {
        {__LINE__, 0x2500, false, false}, // 2.50, measured: it answers 1 to both
        {__LINE__, 0x2899, false, false},
        {__LINE__, 0x2900, false, true},  // 2.9 says where its settings are
        {__LINE__, 0x4FFF, false, true},
        {__LINE__, 0x5000, true, true},   // the wide names come with 5.0
        {__LINE__, 0x5666, true, true},
        {__LINE__, 0, false, false},      // no answer to the version at all
        {__LINE__, 1, false, false},      // a host that knows not even that
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(playerHas(c.version, IPC_GET_WIDE_FILE_NAME), c.wideNames);
        EXPECT_EQ(playerHas(c.version, IPC_GET_SETTINGS_FILE), c.settingsFile);
        for (intptr_t always : {IPC_GET_VERSION, IPC_GET_POSITION, IPC_GET_FILE_NAME, IPC_GET_TITLE, IPC_GET_SKIN_FOLDER})
            EXPECT_TRUE(playerHas(c.version, always)) << always;
    }
}

TEST(HostInterface, SmallAnswersAreNoPointers) {
    EXPECT_FALSE(usableAsPointer(0));
    EXPECT_FALSE(usableAsPointer(1)); // an older player's "I do not know"
    EXPECT_FALSE(usableAsPointer(0xFFFF));
    EXPECT_TRUE(usableAsPointer(0x10000));
    EXPECT_TRUE(usableAsPointer(static_cast<intptr_t>(0x7FFE0000)));
}
