// The Win32 side of snapping and docking: it lists the windows, reads their
// rectangles, moves the viewer and puts the link procedures on the host
// windows that the viewer moves with. The geometry is display/snapping.h.

#include "display/snapping_win.h"

#include "core/geometry_win.h"
#include "display/frame_layout.h"
#include "display/snapping.h"
#include "display/viewer_window_state_win.h"
#include "ground/host_interface.h"
#include "ground/settings.h"
#include "ground/settings_store_win.h"
#include "ground/shell_state_win.h"
#include "ground/subclass_chain_win.h"

namespace folvane {

namespace {

BOOL CALLBACK listWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM out) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info)) reinterpret_cast<std::vector<Rect>*>(out)->push_back(toRect(info.rcWork));
    return TRUE;
}

Rect windowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return toRect(r);
}

Rect viewerRect() { return viewer().window ? windowRect(viewer().window) : Rect{}; }

// From its place as the window keeps it, which the move then updates.
void moveViewerBy(int dx, int dy) {
    const Rect& r = viewer().state.place.windowRect;
    SetWindowPos(viewer().window, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK dockLinkProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK followLinkProc(HWND, UINT, WPARAM, LPARAM);

void install(DockLink& link, WNDPROC proc) {
    // One link procedure of ours per window, also where one was left behind:
    // two in one chain could not be told apart by their window.
    if (!link.window || link.ours || inChain(link.window, dockLinkProc) || inChain(link.window, followLinkProc))
        return;
    if (chainIn(link.window, proc)) link.ours = proc;
}

// Over a procedure that somebody put on later the link stays in the chain,
// passing messages on: it is no longer ours to act on.
void remove(DockLink& link) {
    if (!link.ours) return;
    chainOut(link.window, link.ours);
    link.ours = nullptr;
}

// The link of ours on the window, in the viewer window's docking.
DockLink* linkFor(HWND hwnd, WNDPROC proc, Docking*& docking) {
    ViewerWindowState* w = viewerWindowState();
    docking = w ? &w->docking : nullptr;
    if (!docking) return nullptr;
    for (DockLink* l : {&docking->xLink, &docking->yLink, &docking->followLink})
        if (l->ours == proc && l->window == hwnd) return l;
    return nullptr;
}

LRESULT passOn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, WNDPROC proc) {
    return passOnInChain(hwnd, proc, msg, wParam, lParam);
}

// The viewer follows the host window it is docked to during the host's drag;
// once the other linked window has moved, this one no longer carries it.
LRESULT CALLBACK dockLinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Docking* d;
    DockLink* link = linkFor(hwnd, dockLinkProc, d);
    if (link && msg == WM_MOVE && d->hostDragActive && !link->moved) {
        link->previous = link->current;
        link->current = windowRect(hwnd);
        int dx = link->current.left - link->previous.left, dy = link->current.top - link->previous.top;
        DockLink& other = link == &d->xLink ? d->yLink : d->xLink;
        if (dx || dy) other.moved = true;
        if (dx || dy) moveViewerBy(dx, dy);
    }
    return passOn(hwnd, msg, wParam, lParam, dockLinkProc);
}

LRESULT CALLBACK followLinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Docking* d;
    DockLink* link = linkFor(hwnd, followLinkProc, d);
    if (link && msg == WM_MOVE && d->followActive) {
        link->previous = link->current;
        link->current = windowRect(hwnd);
        // The player moves its windows up and down after a roll-up, but the
        // user may drag the window before a release ends the link: the viewer
        // goes along the whole way, not left floating beside it.
        int dx = link->current.left - link->previous.left, dy = link->current.top - link->previous.top;
        if (dx || dy) moveViewerBy(dx, dy);
    }
    return passOn(hwnd, msg, wParam, lParam, followLinkProc);
}

// The first (or last) listed window that the viewer touches on the axis.
HWND touching(const Docking& d, DockAxis axis, bool last, HWND except, Rect& rect) {
    Rect V = viewerRect();
    HWND found = nullptr;
    for (HWND w : d.listed) {
        if (w == except) continue;
        Rect R = windowRect(w);
        if (!touchTest(R, V, axis)) continue;
        found = w;
        rect = R;
        if (!last) break;
    }
    return found;
}

// The visible parentless top-level windows of the host's thread but the
// viewer, in Z order; a host window parked off screen is left out.
void listHostThreadWindows(std::vector<HWND>& out) {
    out.clear();
    DWORD hostThread = GetWindowThreadProcessId(viewer().host.hostMain, nullptr);
    for (HWND w = FindWindowA(nullptr, nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (GetParent(w) || w == viewer().window) continue;
        if (GetWindowThreadProcessId(w, nullptr) != hostThread) continue;
        if (!(GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE)) continue;
        Rect r = windowRect(w);
        if (isParkedHostWindow(r.left, r.top)) continue;
        out.push_back(w);
    }
}

// Whether another of the player's shown windows hangs under the window O of
// hwnd that rolls up or down and stays in place: the player moves the windows
// under its main window by the change, and leaves those under its others.
bool playerWindowStaysBelow(HWND hwnd, const Rect& O) {
    const HostWindows& host = viewer().host;
    if (hwnd == host.hostMain) return false;
    for (HWND w : {host.hostMain, host.hostEq, host.hostPe, host.hostAl}) {
        if (!w || w == hwnd || !(GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE)) continue;
        Rect R = windowRect(w);
        if (isParkedHostWindow(R.left, R.top)) continue;
        if (R.top == O.bottom && R.left <= O.right && R.right >= O.left) return true;
    }
    return false;
}

// The screens' edges are their monitors' work areas, not a shell's window
// that a system may not have.
void listWorkAreas(std::vector<Rect>& out) {
    out.clear();
    EnumDisplayMonitors(nullptr, nullptr, listWorkArea, reinterpret_cast<LPARAM>(&out));
}

} // namespace

void buildSnapList(Docking& d) {
    listHostThreadWindows(d.listed);
    listWorkAreas(d.workAreas);
}

int readSnapDistance() {
    if (hostIniInt(HOST_KEY_SNAP, 1) == 0) return 0;
    return hostIniInt(HOST_KEY_SNAP_LENGTH, 10);
}

POINT firstViewerPlace(int W, int H) {
    HWND main = viewer().host.hostMain;
    Rect mainRect = windowRect(main);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // A player started minimised: where its main window comes back to.
    if (IsIconic(main) && GetWindowPlacement(main, &placement)) mainRect = toRect(placement.rcNormalPosition);
    std::vector<Rect> windows = {mainRect};
    for (HWND w : {viewer().host.hostEq, viewer().host.hostPe, viewer().host.hostAl}) {
        if (!w || !(GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE)) continue;
        Rect r = windowRect(w);
        if (!isParkedHostWindow(r.left, r.top)) windows.push_back(r);
    }
    MONITORINFO info{};
    info.cbSize = sizeof info;
    Rect area = mainRect;
    RECT onMonitor = toRECT(mainRect);
    if (GetMonitorInfoA(MonitorFromRect(&onMonitor, MONITOR_DEFAULTTONEAREST), &info))
        area = toRect(info.rcWork);
    Point p = firstPlace(mainRect, windows, area, W, H);
    return {p.x, p.y};
}

POINT placeOnAScreen(const RECT& r) {
    std::vector<Rect> areas;
    EnumDisplayMonitors(nullptr, nullptr, listWorkArea, reinterpret_cast<LPARAM>(&areas));
    int titleHeight = viewer().state.place.windowshade ? WINDOWSHADE_HEIGHT : TITLE_BAR_HEIGHT;
    Point p = placeOnAScreen(toRect(r), titleHeight, areas);
    return {p.x, p.y};
}

void bringViewerOnScreen() {
    if (!viewer().window || viewer().state.fullScreen) return;
    Rect now = viewerRect();
    RECT r = toRECT(now);
    POINT p = placeOnAScreen(r);
    if (p.x != now.left || p.y != now.top) moveViewerBy(p.x - now.left, p.y - now.top);
}

void moveWithSnap(const Docking& d, int x, int y, int snapDistance) {
    Point p{x, y};
    if (snapDistance != 0) {
        std::vector<SnapTarget> targets;
        targets.reserve(d.workAreas.size() + d.listed.size());
        for (const Rect& a : d.workAreas) targets.push_back({SnapTarget::AREA, a});
        for (HWND w : d.listed) targets.push_back({SnapTarget::WINDOW, windowRect(w)});
        p = snappedPosition(targets, x, y, viewer().state.place.width, viewer().state.place.height, snapDistance);
    }
    SetWindowPos(viewer().window, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A link left behind by an earlier run stays in its chain: its procedure is
// still called, and finds no link of the new window's docking.
void removeDockLinks(Docking& d) {
    remove(d.xLink);
    remove(d.yLink);
    remove(d.followLink);
    d.hostDragActive = d.followActive = false;
}

void onHostLeftButtonDown(Docking& d, HWND hwnd) {
    if (d.hostDragActive || !viewer().window) return;
    d.hostDragActive = true;
    remove(d.xLink);
    remove(d.yLink);
    if (d.followLink.ours) {
        SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
        remove(d.followLink);
        d.followActive = false;
    }
    d.xLink.window = d.yLink.window = nullptr;
    d.xLink.moved = d.yLink.moved = false;
    buildSnapList(d);
    d.yLink.window = touching(d, DockAxis::Y, false, nullptr, d.yLink.current);
    d.xLink.window = touching(d, DockAxis::X, false, d.yLink.window, d.xLink.current);
    install(d.xLink, dockLinkProc);
    install(d.yLink, dockLinkProc);
}

void onHostCaptureChanged(Docking& d, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (!d.hostDragActive) return;
    d.hostDragActive = false;
    if (d.xLink.ours || d.yLink.ours) {
        SendMessageA(hwnd, WM_CAPTURECHANGED, wParam, lParam);
        remove(d.xLink);
        remove(d.yLink);
    }
}

void onHostLeftButtonUp(Docking& d, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (!d.followActive) return;
    d.followActive = false;
    if (d.followLink.ours) {
        SendMessageA(hwnd, WM_LBUTTONUP, wParam, lParam);
        remove(d.followLink);
    }
}

void onHostWindowPosChanging(Docking& d, HWND hwnd, const WINDOWPOS* wp) {
    if (!wp || !viewer().window) return;
    Rect O = windowRect(hwnd);
    RollUpReaction r = rollUpReaction(O, wp->y, wp->cy, !(wp->flags & SWP_NOSIZE), (wp->flags & SWP_NOMOVE) != 0,
                                      playerWindowStaysBelow(hwnd, O), viewerRect());
    if (r.kind == RollUpReaction::MOVE) {
        moveViewerBy(0, r.dy);
    } else if (r.kind == RollUpReaction::FOLLOW) {
        remove(d.followLink);
        d.followLink.window = nullptr;
        buildSnapList(d);
        d.followLink.window = touching(d, DockAxis::Y, true, nullptr, d.followLink.current);
        install(d.followLink, followLinkProc);
        d.followActive = true;
    }
}

void onSideLeftButtonDown(Docking& d, HWND hwnd) { d.sideDrag = {hwnd, readSnapDistance(), 0}; }

void onSideMouseMove(Docking& d, HWND hwnd, WPARAM keys) {
    if (d.sideDrag.window == hwnd) d.sideDrag.keys = keys;
}

void onSideDragEnd(Docking& d, HWND hwnd) {
    if (d.sideDrag.window == hwnd) d.sideDrag = {};
}

void snapDraggedHostWindow(Docking& d, HWND hwnd, WINDOWPOS* wp) {
    // Only the player's own moves of the window it drags: Shift holds the
    // snap off, as for the player's windows among themselves.
    const SideDrag& sideDrag = d.sideDrag;
    if (!wp || sideDrag.window != hwnd || GetCapture() != hwnd || (wp->flags & SWP_NOMOVE)) return;
    if (sideDrag.snapDistance == 0 || (sideDrag.keys & MK_SHIFT)) return;
    if (!viewer().window || !IsWindowVisible(viewer().window) || viewer().state.fullScreen) return;
    Rect now = windowRect(hwnd);
    int W = (wp->flags & SWP_NOSIZE) ? now.width() : wp->cx;
    int H = (wp->flags & SWP_NOSIZE) ? now.height() : wp->cy;
    std::vector<HWND> windows;
    listHostThreadWindows(windows);
    listWorkAreas(d.workAreas);
    std::vector<SnapTarget> others;
    for (const Rect& a : d.workAreas) others.push_back({SnapTarget::AREA, a});
    for (HWND w : windows)
        if (w != hwnd) others.push_back({SnapTarget::WINDOW, windowRect(w)});
    Point p = snapOntoViewer(viewerRect(), others, wp->x, wp->y, W, H, sideDrag.snapDistance);
    wp->x = p.x;
    wp->y = p.y;
}

} // namespace folvane
