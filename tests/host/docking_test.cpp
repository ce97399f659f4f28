// The viewer as one of the player's windows: it moves with the host window it
// is docked to during the host's own drag, it moves by the roll-up of the
// window it hangs under, it follows the window it touches when another one
// rolls up, Ctrl+Tab rings through the shown windows, and the host's own
// settings file is the one read.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/fixtures.h"
#include "tests/host/player_suite.h"
#include "tests/host/shell_record.h"
#include "tests/host/test_host.h"
#include "tests/host/viewer_fixture.h"

using namespace host;

namespace {

POINT viewerAt() {
    RECT r = viewerRect();
    return {r.left, r.top};
}

// The user drags the host's main window by (dx, dy) from a point inside it.
void dragMainWindow(TestHost& h, int dx, int dy) {
    std::vector<POINT> path;
    for (int i = 1; i <= 4; ++i) path.push_back({120 + dx * i / 4, 60 + dy * i / 4});
    dragInWindow(h.main(), {120, 60}, path);
}

class Docking : public PlayerSuite {
protected:
    void SetUp() override {
        PlayerSuite::SetUp();
        writeHostIni({});
        mouseTo(1270, 1010);
    }
    void TearDown() override {
        leftUp();
        removeFile(pluginIniPath());
        PlayerSuite::TearDown();
    }
};

} // namespace

TEST_P(Docking, ViewerDockedToTheMainWindowFollowsItsDrag) {
    struct Case {
        int line;
        int viewerX, viewerY;
        bool follows;
    } kCases[] = {
        {__LINE__, 275, 0, true},   // against its right edge
        {__LINE__, 275, 80, true},  // against its right edge, lower down
        {__LINE__, 276, 0, false},  // one pixel away
        {__LINE__, 600, 300, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(c.viewerX, c.viewerY));
        HostOptions o;
        o.al = false;
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        dragMainWindow(h, 40, 30);
        ASSERT_EQ(h.rectOf(MAIN).left, 40); // the host's own drag moved it
        POINT p = viewerAt();
        EXPECT_EQ(p.x, c.viewerX + (c.follows ? 40 : 0));
        EXPECT_EQ(p.y, c.viewerY + (c.follows ? 30 : 0));
        // The drag is over: a later move of the main window leaves the viewer.
        h.place(MAIN, {0, 0, 275, 116});
        EXPECT_EQ(viewerAt().x, p.x);
        EXPECT_EQ(viewerAt().y, p.y);
    }
}

TEST_P(Docking, TouchingTwoMovingWindowsMovesOncePerStep) {
    // Beside the main window and on the corner of the equalizer under it:
    // both move in the host's drag, and the viewer moves with the first only.
    writePluginIni(placedAt(275, 0));
    HostOptions o;
    o.al = false;
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    dragMainWindow(h, 24, 36);
    ASSERT_EQ(h.rectOf(EQ).top, 116 + 36); // the equalizer went along
    EXPECT_EQ(viewerAt().x, 275 + 24);
    EXPECT_EQ(viewerAt().y, 36);
}

// ---- which moves reach which window, in order ---------------------------------
//
// WM_WINDOWPOSCHANGING and WM_MOVE as they reach the host's windows and the
// viewer, compared with tables of expected rows. The record starts after
// the press, whose activation reorders the windows (their z-order changes,
// which are no part of the moves), and ends at the release.
//
// Wine's differences from Windows that these tables meet, in one place:
// none so far; every row is required as Windows sends it.

namespace {

enum Watched { W_MAIN, W_EQ, W_VIEWER };

MessageRecord recordMoves(TestHost& h) {
    return MessageRecord({h.main(), h.window(EQ), viewer()}, {"main", "equalizer", "viewer"},
                         {WM_WINDOWPOSCHANGING, WM_MOVE});
}

// The rows of one move of a window to (x, y): the proposal, then the move,
// whose WM_MOVE gives the client area's top-left (clientDx, clientDy from the window's).
void movedTo(std::vector<MessageRow>& rows, int window, int x, int y, POINT client = {0, 0}) {
    rows.push_back({window, WM_WINDOWPOSCHANGING, MSG_SENT | MSG_LPARAM, 0, MAKELPARAM(x, y)});
    rows.push_back({window, WM_MOVE, MSG_SENT | MSG_LPARAM, 0, MAKELPARAM(x + client.x, y + client.y)});
}

testing::AssertionResult sequenceMatches(const MessageRecord& record, const std::vector<MessageRow>& want) {
    const std::string fault = record.compare(want);
    if (fault.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << fault;
}

// The viewer's client area's top-left less its window's.
POINT viewerClientOffset() {
    POINT p{0, 0};
    ClientToScreen(viewer(), &p);
    RECT r = viewerRect();
    return {p.x - r.left, p.y - r.top};
}

} // namespace

TEST_P(Docking, TheMovesOfADragReachTheWindowsInOrderAndTheViewerOnceAStep) {
    struct Case {
        int line;
        bool equalizer;   // shown under the main window, so that the drag carries it
        int viewerX, viewerY;
        int carrier;      // the window whose move carries the viewer, or -1
    } const kCases[] = {
        {__LINE__, false, 275, 40, W_MAIN}, // beside the main window
        {__LINE__, true, 275, 0, W_MAIN},   // beside the main window and on the equalizer's corner: two links
        {__LINE__, true, 0, 232, W_EQ},     // under the equalizer only
        {__LINE__, true, 600, 300, -1},
    };
    constexpr int STEPS = 4, DX = 10, DY = 6;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(c.viewerX, c.viewerY));
        HostOptions o;
        o.eq = c.equalizer;
        o.pe = o.al = false;
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        const POINT client = viewerClientOffset();
        mouseTo(h.main(), 120, 60);
        leftDown();
        MessageRecord record = recordMoves(h);
        std::vector<MessageRow> want;
        for (int i = 1; i <= STEPS; ++i) {
            mouseTo(h.main(), 120 + DX, 60 + DY); // the window moves under the pointer
            movedTo(want, W_MAIN, DX * i, DY * i);
            if (c.carrier == W_MAIN) movedTo(want, W_VIEWER, c.viewerX + DX * i, c.viewerY + DY * i, client);
            if (c.equalizer) movedTo(want, W_EQ, DX * i, 116 + DY * i);
            if (c.carrier == W_EQ) movedTo(want, W_VIEWER, c.viewerX + DX * i, c.viewerY + DY * i, client);
        }
        leftUp();
        EXPECT_TRUE(sequenceMatches(record, want));
        EXPECT_EQ(h.rectOf(MAIN).left, DX * STEPS);
    }
}

TEST_P(Docking, TheNextDragCarriesTheViewerAgainWhateverTheOneBeforeDid) {
    // A drag with the viewer docked to two windows, then the viewer dragged
    // by its caption to hang under the equalizer alone, and the main window
    // dragged again: the equalizer's move carries it once a step, as if the
    // first drag had never been.
    writePluginIni(placedAt(275, 0));
    HostOptions o;
    o.pe = o.al = false;
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    const POINT client = viewerClientOffset();
    dragMainWindow(h, 40, 24);
    ASSERT_EQ(viewerAt().x, 275 + 40);
    ASSERT_EQ(viewerAt().y, 24);
    const RECT eq = h.rectOf(EQ);
    std::vector<POINT> path;
    for (int i = 1; i <= 4; ++i) path.push_back({100 + (eq.left - 315) * i / 4, 7 + (eq.bottom - 24) * i / 4});
    dragInWindow(viewer(), {100, 7}, path);
    ASSERT_EQ(viewerAt().x, eq.left);
    ASSERT_EQ(viewerAt().y, eq.bottom);
    mouseTo(h.main(), 120, 60);
    leftDown();
    MessageRecord record = recordMoves(h);
    std::vector<MessageRow> want;
    for (int i = 1; i <= 4; ++i) {
        mouseTo(h.main(), 120 + 10, 60 + 6);
        movedTo(want, W_MAIN, 40 + 10 * i, 24 + 6 * i);
        movedTo(want, W_EQ, eq.left + 10 * i, eq.top + 6 * i);
        movedTo(want, W_VIEWER, eq.left + 10 * i, eq.bottom + 6 * i, client);
    }
    leftUp();
    EXPECT_TRUE(sequenceMatches(record, want));
}

TEST_P(Docking, TheViewersCaptionDragAndTheHostsOwnMoveReachOnlyTheWindowMoved) {
    writePluginIni(placedAt(600, 300));
    HostOptions o;
    o.pe = o.al = false;
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    const POINT client = viewerClientOffset();
    {
        SCOPED_TRACE("the viewer dragged by its caption");
        mouseTo(viewer(), 100, 7);
        leftDown();
        MessageRecord record = recordMoves(h);
        std::vector<MessageRow> want;
        for (int i = 1; i <= 4; ++i) {
            mouseTo(600 + 100 + 30 * i, 300 + 7 + 20 * i);
            movedTo(want, W_VIEWER, 600 + 30 * i, 300 + 20 * i, client);
        }
        leftUp();
        EXPECT_TRUE(sequenceMatches(record, want));
    }
    {
        SCOPED_TRACE("the host's window moved by SetWindowPos, with the viewer docked beside it");
        const RECT v = viewerRect();
        SetWindowPos(h.main(), nullptr, v.left - 275, v.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        TestHost::pump();
        MessageRecord record = recordMoves(h);
        SetWindowPos(h.main(), nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        TestHost::pump();
        std::vector<MessageRow> want;
        movedTo(want, W_MAIN, 50, 60);
        EXPECT_TRUE(sequenceMatches(record, want));
        EXPECT_EQ(viewerRect().left, v.left); // only the host's own drag carries the viewer
    }
}

TEST_P(Docking, RollUpOfTheWindowAboveMovesTheViewerByTheChange) {
    writePluginIni(placedAt(0, 116)); // hanging under the main window
    HostOptions o;
    o.eq = o.pe = o.al = false;
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    h.rollUp(MAIN, true);
    EXPECT_EQ(viewerAt().y, 14); // up by 102
    h.rollUp(MAIN, false);
    EXPECT_EQ(viewerAt().y, 116); // and down again
    // A move that keeps the size, or a size change that is no roll-up, does nothing.
    SetWindowPos(h.main(), nullptr, 0, 0, 275, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    TestHost::pump();
    EXPECT_EQ(viewerAt().y, 116);
    SetWindowPos(h.main(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    TestHost::pump();
    EXPECT_EQ(viewerAt().y, 116);
}

TEST_P(Docking, ARollUpThatKeepsTheWindowsPlaceMovesTheViewerByTheChange) {
    // The main window at (300, 200) rolls up and down with SWP_NOMOVE, whose
    // x and y say nothing; the viewer hangs under it.
    writePluginIni(placedAt(300, 316));
    HostOptions o;
    o.eq = o.pe = o.al = false;
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    h.place(MAIN, {300, 200, 575, 316});
    for (int height : {14, 116}) {
        SCOPED_TRACE(height);
        SetWindowPos(h.main(), nullptr, 0, 0, 275, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        TestHost::pump();
        ASSERT_EQ(h.rectOf(MAIN).top, 200);
        EXPECT_EQ(viewerAt().x, 300);
        EXPECT_EQ(viewerAt().y, 200 + height);
    }
}

TEST_P(Docking, AfterARollUpTheViewerFollowsTheWindowItTouchesUntilAButtonRelease) {
    // Main, equalizer and playlist in a column; the viewer under the playlist.
    writePluginIni(placedAt(0, 348));
    HostOptions o;
    o.al = false;
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    // The main window rolls up; the player moves the others after it.
    SetWindowPos(h.main(), nullptr, 0, 0, 275, 14, SWP_NOZORDER | SWP_NOACTIVATE);
    TestHost::pump();
    EXPECT_EQ(viewerAt().y, 348); // it does not touch the main window
    // The player moves the windows under its main window up after it.
    h.place(EQ, {0, 14, 275, 130});
    h.place(PE, {0, 130, 275, 246});
    EXPECT_EQ(viewerAt().y, 246);
    // A click in one of the host's windows ends the link.
    mouseTo(h.window(PE), 100, 50);
    leftDown();
    leftUp();
    h.place(PE, {0, 232, 275, 348});
    EXPECT_EQ(viewerAt().y, 246);
}

TEST_P(Docking, AfterARollUpAndDownTheViewerFollowsTheWholeDragOfTheWindowItHangsUnder) {
    // The playlist editor under the main window, the viewer under the editor.
    writePluginIni(placedAt(0, 232));
    HostOptions o;
    o.eq = o.al = false;
    TestHost h(o);
    ASSERT_TRUE(h.loadPlugin());
    h.place(PE, {0, 116, 275, 232});
    h.rollUp(MAIN, true);
    ASSERT_EQ(h.rectOf(PE).top, 14);
    EXPECT_EQ(viewerAt().y, 130);
    h.rollUp(MAIN, false);
    ASSERT_EQ(h.rectOf(PE).top, 116);
    EXPECT_EQ(viewerAt().y, 232);
    // The user drags the editor by its title bar.
    std::vector<POINT> path;
    for (int i = 1; i <= 4; ++i) path.push_back({100 + 400 * i / 4, 7 + 300 * i / 4});
    dragInWindow(h.window(PE), {100, 7}, path);
    ASSERT_EQ(h.rectOf(PE).left, 400);
    ASSERT_EQ(h.rectOf(PE).top, 416);
    EXPECT_EQ(viewerAt().x, 400);
    EXPECT_EQ(viewerAt().y, 532);
}

TEST_P(Docking, TheEditorsRollUpMovesTheViewerUnderItUnlessThePlayersOwnWindowThereStays) {
    // The viewer under the playlist editor (0, 232)-(550, 348), at its right;
    // at its left the player's equalizer, or nothing. The player rolls the
    // editor up keeping its top, and leaves the equalizer in place.
    struct Case {
        int line;
        bool eqBelow;
        int rolledUpY;
    } kCases[] = {
        {__LINE__, false, 246},
        {__LINE__, true, 348},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(275, 348));
        HostOptions o;
        o.eq = c.eqBelow;
        o.al = false;
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        h.place(PE, {0, 232, 550, 348});
        if (c.eqBelow) h.place(EQ, {0, 348, 275, 464});
        h.rollUp(PE, true);
        if (c.eqBelow) {
            ASSERT_EQ(h.rectOf(EQ).top, 348);
        }
        EXPECT_EQ(viewerAt().x, 275);
        EXPECT_EQ(viewerAt().y, c.rolledUpY);
        h.rollUp(PE, false);
        EXPECT_EQ(viewerAt().x, 275);
        EXPECT_EQ(viewerAt().y, 348);
    }
}

TEST_P(Docking, ThePlayersWindowsSnapToTheViewerInTheirDrags) {
    // The viewer at (600, 300)-(875, 416); the player drags its equalizer or
    // playlist editor (275 x 116) by a point inside to the top-left given.
    struct Case {
        int line;
        HostWindow dragged;
        int toX, toY;
        int wantX, wantY;
        std::vector<std::pair<std::string, std::string>> hostIni = {};
        WPARAM heldKeys = 0;
    } kCases[] = {
        // Beside the viewer, 3, 9 and 10 away: onto its right edge, the tops aligned.
        {__LINE__, PE, 878, 300, 875, 300},
        {__LINE__, PE, 884, 305, 875, 300},
        {__LINE__, EQ, 885, 300, 875, 300},
        {__LINE__, PE, 886, 300, 886, 300}, // 11 away
        // Under it and on it, the left edges aligned.
        {__LINE__, PE, 603, 419, 600, 416},
        {__LINE__, EQ, 596, 300 - 116 - 9, 600, 300 - 116},
        // A longer snap distance, and none.
        {__LINE__, PE, 890, 300, 875, 300, {{"snaplen", "15"}}},
        {__LINE__, PE, 878, 300, 878, 300, {{"snap", "0"}}},
        // Shift held: the player's drag does not snap, nor does the viewer's pull.
        {__LINE__, PE, 878, 300, 878, 300, {}, MK_SHIFT},
        {__LINE__, PE, 878, 303, 875, 300, {}, MK_CONTROL},
        // The player's own snap to its library, far from the viewer.
        {__LINE__, PE, 285, 352, 275, 348},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writeHostIni(c.hostIni);
        writePluginIni(placedAt(600, 300));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        RECT start = h.rectOf(c.dragged);
        const POINT from{100, 50};
        std::vector<POINT> path;
        for (int i = 1; i <= 4; ++i)
            path.push_back({from.x + (c.toX - start.left) * i / 4, from.y + (c.toY - start.top) * i / 4});
        dragWithKeys(h.window(c.dragged), from, path, c.heldKeys);
        RECT r = h.rectOf(c.dragged);
        EXPECT_EQ(r.left, c.wantX);
        EXPECT_EQ(r.top, c.wantY);
        EXPECT_EQ(r.right - r.left, 275);
        EXPECT_EQ(viewerAt().x, 600); // the viewer stays where it is
        EXPECT_EQ(viewerAt().y, 300);
    }
}

TEST_P(Docking, AFirstStartOpensBesideThePlayer) {
    struct Case {
        int line;
        bool stored;             // plugin.ini holds the viewer's place (600, 300)
        bool sideWindows;        // the equalizer, playlist editor and library are open
        RECT main;
        bool taskbar;            // the work area ends at y 1000
        POINT want;
    } kCases[] = {
        // Under the playlist editor, the lowest of the main window's column.
        {__LINE__, false, true, {0, 0, 275, 116}, false, {0, 348}},
        {__LINE__, false, false, {0, 0, 275, 116}, false, {0, 116}},
        {__LINE__, false, false, {200, 500, 475, 616}, false, {200, 616}},
        // No room below on the screen, or above the taskbar: right of the main window.
        {__LINE__, false, false, {0, 900, 275, 1016}, false, {275, 900}},
        {__LINE__, false, false, {0, 780, 275, 896}, true, {275, 780}},
        {__LINE__, false, false, {0, 780, 275, 896}, false, {0, 896}},
        // A stored place is kept.
        {__LINE__, true, true, {0, 0, 275, 116}, false, {600, 300}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        if (c.stored)
            writePluginIni(placedAt(600, 300));
        else
            removeFile(pluginIniPath());
        RECT area{0, 0, 1280, 1000};
        setWorkArea(c.taskbar ? &area : nullptr);
        HostOptions o;
        o.eq = o.pe = o.al = c.sideWindows;
        TestHost h(o);
        h.place(MAIN, c.main);
        ASSERT_TRUE(h.loadPlugin());
        setWorkArea(nullptr);
        EXPECT_EQ(viewerAt().x, c.want.x);
        EXPECT_EQ(viewerAt().y, c.want.y);
        // From the first close on the place is stored.
        SendMessageA(h.main(), WM_CLOSE, 0, 0);
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, pluginIniPath().c_str());
        EXPECT_EQ(readIniString(pluginIniPath(), "QUENTARO Folvane", "x"), std::to_string(c.want.x));
        EXPECT_EQ(readIniString(pluginIniPath(), "QUENTARO Folvane", "y"), std::to_string(c.want.y));
    }
}

TEST_P(Docking, AViewerStoredOnNoScreenOpensOnTheNearestWorkArea) {
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const RECT taskbar{0, 0, screenW, screenH - 40};
    struct Case {
        int line;
        std::string x, y; // as stored
        bool withTaskbar;
        int wantX, wantY;
    } kCases[] = {
        {__LINE__, "-2147483648", "2147483647", false, 0, screenH - 116},
        {__LINE__, "-2147483648", "2147483647", true, 0, screenH - 40 - 116},
        {__LINE__, "600", "-2147483648", false, 600, 0},
        {__LINE__, std::to_string(screenW + 200), "300", false, screenW - 275, 300},
        // On the screen, if only with its title bar: where it was.
        {__LINE__, "600", "300", false, 600, 300},
        {__LINE__, "600", std::to_string(screenH - 20), false, 600, screenH - 20},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni({{"x", c.x}, {"y", c.y}});
        setWorkArea(c.withTaskbar ? &taskbar : nullptr);
        HostOptions o;
        o.eq = o.pe = o.al = false;
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        EXPECT_EQ(viewerAt().x, c.wantX);
        EXPECT_EQ(viewerAt().y, c.wantY);
        // Brought back for this run only: the file keeps its place until
        // the viewer is moved (the screen may come back).
        EXPECT_EQ(savedOnClose(h, "x"), c.x);
        EXPECT_EQ(pluginIniValue("y"), c.y);
        setWorkArea(nullptr);
    }
}

TEST_P(Docking, WhenTheScreensChangeAViewerLeftOffThemComesBack) {
    // The viewer's title bar on the screen; then the work area shrinks to
    // the left 1000 pixels, as when a screen goes, and the system tells the
    // windows so.
    struct Case {
        int line;
        int x, y;
        int wantX, wantY;
    } kCases[] = {
        {__LINE__, 1100, 300, 1000 - 275, 300},
        {__LINE__, 900, 300, 900, 300}, // still reachable by its title bar
        {__LINE__, 600, 300, 600, 300},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(c.x, c.y));
        HostOptions o;
        o.eq = o.pe = o.al = false;
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        ASSERT_EQ(viewerAt().x, c.x);
        const RECT smaller{0, 0, 1000, GetSystemMetrics(SM_CYSCREEN)};
        setWorkArea(&smaller);
        SendMessageA(viewer(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1000, GetSystemMetrics(SM_CYSCREEN)));
        TestHost::pump();
        EXPECT_EQ(viewerAt().x, c.wantX);
        EXPECT_EQ(viewerAt().y, c.wantY);
        EXPECT_EQ(savedOnClose(h, "x"), std::to_string(c.wantX));
        setWorkArea(nullptr);
    }
}

TEST_P(Docking, CtrlTabRingsThroughTheShownWindows) {
    enum Park { SHOWN, AT_X, AT_Y };
    struct Case {
        int line;
        bool sideWindowsShown;
        Park main;
        bool fromViewer; // else from the main window
        HostWindow want; // WINDOW_COUNT: the viewer
    } kCases[] = {
        {__LINE__, false, SHOWN, true, MAIN},        // after the viewer the ring starts again
        {__LINE__, false, AT_X, true, WINDOW_COUNT}, // a parked main window is passed over
        {__LINE__, false, AT_Y, true, WINDOW_COUNT}, // ... as later players park it
        {__LINE__, true, SHOWN, false, EQ},          // from the main window to the next one
        {__LINE__, true, AT_X, true, EQ},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        writePluginIni(placedAt(600, 300));
        TestHost h;
        ASSERT_TRUE(h.loadPlugin());
        if (!c.sideWindowsShown)
            for (HostWindow w : {EQ, PE, AL}) ShowWindow(h.window(w), SW_HIDE);
        if (c.main == AT_X) h.place(MAIN, {3000, 0, 3275, 116});
        if (c.main == AT_Y) h.place(MAIN, {0, -30000, 275, -29884});
        // The user types Ctrl+Tab in the window that has the focus.
        HWND from = c.fromViewer ? viewer() : h.main();
        SetForegroundWindow(from);
        SetFocus(from);
        // Wine takes the key state from the X server when the focus moves:
        // let that pass before the keys go down.
        TestHost::pumpFor(300);
        ASSERT_EQ(GetForegroundWindow(), from);
        h.clearRecord();
        keyDown(VK_CONTROL);
        keyDown(VK_TAB);
        keyUp(VK_TAB);
        keyUp(VK_CONTROL);
        EXPECT_EQ(GetForegroundWindow(), c.want == WINDOW_COUNT ? viewer() : h.window(c.want));
        for (const Recorded& r : h.recorded(WM_KEYDOWN)) EXPECT_NE(r.wParam, static_cast<WPARAM>(VK_TAB));
    }
}

TEST_P(Docking, TheHostsOwnSettingsFileIsRead) {
    // Winamp.ini beside the host says snap; the other two files say no snap.
    // The drag proposes the viewer 4 from the library's right edge. An older
    // player knows no message for its settings file: it answers 1, which
    // names nothing, and keeps the file named after its program.
    const std::string winampIni = hostFolder() + "\\Winamp.ini";
    const std::string other = tempFolder("host-settings") + "\\Wa.ini";
    const std::string named = hostFolder() + "\\folvane_host.ini"; // named after the host's program
    const bool asks = GetParam().settingsFileIpc;
    struct Case {
        int line;
        std::string answer; // what a player that is asked says where its settings are
        bool namedFileExists;
        bool snapsIfAsked, snapsOtherwise;
    } kCases[] = {
        {__LINE__, winampIni, false, true, true},
        {__LINE__, other, false, false, true},       // a later player says where
        {__LINE__, other + "x", false, true, true},  // a file that is not there: as if not told
        {__LINE__, winampIni, true, true, false},    // a copy run under another name keeps its own file
        {__LINE__, other, true, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        removeFile(named);
        removeFile(winampIni);
        WritePrivateProfileStringA("Winamp", "snap", "1", winampIni.c_str());
        WritePrivateProfileStringA("Winamp", "snap", "0", other.c_str());
        if (c.namedFileExists) WritePrivateProfileStringA("Winamp", "snap", "0", named.c_str());
        for (const std::string& f : {winampIni, other, named}) WritePrivateProfileStringA(nullptr, nullptr, nullptr, f.c_str());
        writePluginIni(placedAt(600, 300));
        HostOptions o;
        o.settingsFile = c.answer;
        TestHost h(o);
        ASSERT_TRUE(h.loadPlugin());
        std::vector<POINT> path = {{100 - 23, 7}, {100 - 46, 7}};
        dragInWindow(viewer(), {100, 7}, path);
        EXPECT_EQ(viewerAt().x, (asks ? c.snapsIfAsked : c.snapsOtherwise) ? 550 : 554);
        h.unloadPlugin();
    }
    removeFile(named);
    writeHostIni({});
}

FOLVANE_EACH_PLAYER(Docking);
