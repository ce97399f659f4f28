# Shared by the scripts: configure and build the trees, lay out the host's
# folder, and run a command on a private X display.
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
# JOBS=N caps the build's parallelism (and the unit tests'); all cores by default.
jobs=${JOBS:-${jobs:-$(nproc 2>/dev/null || echo 2)}}
# The trees, the host's folder and the Wine prefix live under $bdir (build/ by
# default; FOLVANE_BUILD picks another, so that two checkouts' runs or two
# developers' runs in one checkout keep apart). build/deps is always shared.
# Relative to the checkout or absolute; from here on it is always absolute,
# so that it can be used as it is wherever a script has gone.
bdir=${FOLVANE_BUILD:-build}
case "$bdir" in
  /*) ;;
  *) bdir="$root/$bdir" ;;
esac
while [ "${#bdir}" -gt 1 ] && [ "${bdir%/}" != "$bdir" ]; do bdir=${bdir%/}; done
. "$root/scripts/lib/host_arch.sh"
# The Windows the host tests, the demo and the bench run as (see host_arch.sh):
# 32-bit Wine with the release's own build, or 64-bit Wine with 64-bit trees.
arch=$(host_arch)
if [ "$arch" = x86_64 ]; then
  export WINEPREFIX="$bdir/wineprefix64"
  export WINEARCH=win64
  wine_program=/usr/lib/wine/wine64
  wineserver_program=/usr/lib/wine/wineserver64
  host_tree="$bdir/mingw64"
  host_dll_tree="$bdir/mingw64-dll"
else
  export WINEPREFIX="$bdir/wineprefix"
  export WINEARCH=win32
  wine_program=wine
  wineserver_program=wineserver
  host_tree="$bdir/mingw"
  host_dll_tree="$bdir/mingw-dll"
fi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# Configures a tree the first time and again whenever its options change
# (a tree made by an older version of this script is brought up to date).
configure_tree() {
  local tree=$1; shift
  local options="$*"
  if [ -f "$tree/build.ninja" ] && [ "$(cat "$tree/folvane-options" 2>/dev/null)" = "$options" ]; then
    return 0
  fi
  mkdir -p "$tree"
  cmake -S "$root" -B "$tree" -G Ninja "$@" >"$tree-configure.log" 2>&1 || { cat "$tree-configure.log"; return 1; }
  printf '%s' "$options" >"$tree/folvane-options"
}

build_tree() {
  cmake --build "$1" -j"$jobs" 2>&1 | grep -vE '^\[[0-9]+/[0-9]+\]' ; [ "${PIPESTATUS[0]}" = 0 ]
}

# Three trees: native (unit tests, tools, benchmarks), mingw-dll (the DLL and
# the probe with mingw-w64's win32 thread model, so that they run on Windows
# XP) and mingw (the test host with the posix thread model, for GoogleTest);
# and where the host tests run in 64-bit Wine, the same two for x86_64.
build_all() {
  mkdir -p "$bdir"
  echo "[build] native tree ($bdir/native)"
  configure_tree "$bdir/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo || return 1
  build_tree "$bdir/native" || return 1
  # The cross trees run the art generator that the native tree has built.
  cross_tree mingw-dll mingw-i686-win32 "the DLL" || return 1
  cross_tree mingw mingw-i686 "the test host" || return 1
  [ "$arch" = x86_64 ] || return 0
  # Where no 32-bit program runs, the host tests run a 64-bit build of the
  # same sources: the plug-in and the probe, and the test host.
  cross_tree mingw64-dll mingw-x86_64-win32 "the 64-bit plug-in for the host tests" || return 1
  cross_tree mingw64 mingw-x86_64 "the 64-bit test host" || return 1
}

cross_tree() { # TREE TOOLCHAIN WHAT
  echo "[build] $3 ($bdir/$1)"
  configure_tree "$bdir/$1" -DCMAKE_TOOLCHAIN_FILE="cmake/$2.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DFOLVANE_ARTGEN="$bdir/native/folvane-artgen" || return 1
  build_tree "$bdir/$1"
}

# The host's folder as the player has it: the host program, Plugins\ with the
# DLL. The host writes Winamp.ini and the skin folder itself for each test.
prepare_host_run() {
  mkdir -p "$bdir/hostrun/Plugins"
  cp -f "$host_tree/folvane_host.exe" "$bdir/hostrun/"
  cp -f "$host_dll_tree/gen_folvane.dll" "$bdir/hostrun/Plugins/"
  cp -f "$host_dll_tree/folvane-probe.exe" "$bdir/hostrun/"
}

wine() { command "$wine_program" "$@"; }
wineserver() { command "$wineserver_program" "$@"; }

ensure_wineprefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "[wine] making the Wine prefix in $WINEPREFIX (once)"
    wine wineboot -i >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
  fi
}

# Runs a Windows program inside a Wine virtual desktop. Without a window
# manager, Wine waits about two seconds on every top-level window it maps or
# unmaps; inside a virtual desktop no window manager is involved. The
# desktop does not pass the program's exit code on: callers read its output.
run_in_wine_desktop() {
  wine explorer /desktop=folvane,1280x1024 "$@"
}

# Runs "$@" on a private Xvfb display, never the user's one.
run_on_private_display() {
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
    . "'"$root"'/scripts/lib/build.sh"
    ensure_wineprefix
    "$@"; rc=$?
    wineserver -k 2>/dev/null || true
    exit $rc' bash "$@"
}
