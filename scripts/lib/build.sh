# Shared by scripts/test and scripts/demo: configure and build both trees,
# lay out the host's folder, and run a command on a private X display.
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
jobs=${jobs:-$(nproc 2>/dev/null || echo 2)}
# The trees, the host's folder and the Wine prefix live under $bdir (build/ by
# default; FOLVANE_BUILD picks another, so that two checkouts' runs or two
# developers' runs in one checkout keep apart). build/deps is always shared.
bdir=${FOLVANE_BUILD:-build}
export WINEPREFIX="$root/$bdir/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32

build_all() {
  mkdir -p "$bdir"
  echo "[build] native tree ($bdir/native)"
  if [ ! -f $bdir/native/build.ninja ]; then
    cmake -S . -B $bdir/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >$bdir/native-configure.log 2>&1 \
      || { cat $bdir/native-configure.log; return 1; }
  fi
  cmake --build $bdir/native -j"$jobs" 2>&1 | grep -vE '^\[[0-9]+/[0-9]+\]' ; [ "${PIPESTATUS[0]}" = 0 ] || return 1
  echo "[build] Windows tree ($bdir/mingw)"
  if [ ! -f $bdir/mingw/build.ninja ]; then
    cmake -S . -B $bdir/mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
      -DCMAKE_BUILD_TYPE=Release >$bdir/mingw-configure.log 2>&1 \
      || { cat $bdir/mingw-configure.log; return 1; }
  fi
  cmake --build $bdir/mingw -j"$jobs" 2>&1 | grep -vE '^\[[0-9]+/[0-9]+\]' ; [ "${PIPESTATUS[0]}" = 0 ] || return 1
}

# The host's folder as the player has it: the host program, Plugins\ with the
# DLL. The host writes Winamp.ini and the skin folder itself for each test.
prepare_host_run() {
  mkdir -p $bdir/hostrun/Plugins
  cp -f $bdir/mingw/folvane_host.exe $bdir/hostrun/
  cp -f $bdir/mingw/gen_folvane.dll $bdir/hostrun/Plugins/
  cp -f $bdir/mingw/folvane-probe.exe $bdir/hostrun/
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
