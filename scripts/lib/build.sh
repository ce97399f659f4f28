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
export WINEPREFIX="$bdir/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32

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
# XP) and mingw (the test host with the posix thread model, for GoogleTest).
build_all() {
  mkdir -p "$bdir"
  echo "[build] native tree ($bdir/native)"
  configure_tree "$bdir/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo || return 1
  build_tree "$bdir/native" || return 1
  echo "[build] the DLL ($bdir/mingw-dll)"
  # The cross trees run the art generator that the native tree has built.
  local artgen="$bdir/native/folvane-artgen"
  configure_tree "$bdir/mingw-dll" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686-win32.cmake \
    -DCMAKE_BUILD_TYPE=Release -DFOLVANE_ARTGEN="$artgen" || return 1
  build_tree "$bdir/mingw-dll" || return 1
  echo "[build] the test host ($bdir/mingw)"
  configure_tree "$bdir/mingw" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release -DFOLVANE_ARTGEN="$artgen" || return 1
  build_tree "$bdir/mingw" || return 1
}

# The host's folder as the player has it: the host program, Plugins\ with the
# DLL. The host writes Winamp.ini and the skin folder itself for each test.
prepare_host_run() {
  mkdir -p "$bdir/hostrun/Plugins"
  cp -f "$bdir/mingw/folvane_host.exe" "$bdir/hostrun/"
  cp -f "$bdir/mingw-dll/gen_folvane.dll" "$bdir/hostrun/Plugins/"
  cp -f "$bdir/mingw-dll/folvane-probe.exe" "$bdir/hostrun/"
}

ensure_wineprefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "[wine] making the Wine prefix in $WINEPREFIX (once)"
    wineboot -i >/dev/null 2>&1 || true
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
