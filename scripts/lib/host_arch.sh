# Which Windows the test host and the demo run as under Wine: i686 (32-bit
# Wine) where the kernel runs 32-bit programs, x86_64 (64-bit Wine, with a
# 64-bit build of the plug-in from the same sources) where it does not, as on
# kernels built without a 32-bit mode ("Exec format error"). The release is
# always the 32-bit build. FOLVANE_HOST_ARCH=i686|x86_64 chooses by hand.
host_arch() {
  case ${FOLVANE_HOST_ARCH:-} in
    i686|x86_64) echo "$FOLVANE_HOST_ARCH"; return ;;
  esac
  # A 32-bit program that starts only because binfmt_misc hands it to an
  # emulator does not count: Wine is too slow and unsteady there.
  local entry
  for entry in /proc/sys/fs/binfmt_misc/*; do
    [ -f "$entry" ] || continue
    if grep -qx enabled "$entry" 2>/dev/null &&
       grep -q '^magic 7f454c460101010000000000000000000200' "$entry" 2>/dev/null; then
      echo x86_64; return
    fi
  done
  if /usr/lib/wine/wine --version >/dev/null 2>&1; then echo i686; else echo x86_64; fi
}
