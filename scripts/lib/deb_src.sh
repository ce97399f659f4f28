# Shared by scripts/setup and scripts/setup-fuzz: deb-src entries for
# apt-get source, mirrored from the machine's own package sources so that no
# project file names a package server. Needs say, fail and sudo_cmd.
# apt reads only *.list and *.sources files; others (renamed to disable them)
# are not looked at.
apt_lists() {
  local f
  [ -f /etc/apt/sources.list ] && echo /etc/apt/sources.list
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && echo "$f"
  done
  return 0
}

has_deb_src() {
  local f
  while read -r f; do
    grep -qiE '^[[:space:]]*(deb-src[[:space:]]|types:.*[[:space:]]deb-src([[:space:]]|$))' "$f" && return 0
  done < <(apt_lists)
  return 1
}

# The stanzas of a deb822 file that are enabled and of type deb, again as
# deb-src. Sources are not per architecture, so Architectures is left out.
deb822_to_src() {
  awk '
    function flush() {
      if (deb && enabled && body != "") printf "Types: deb-src\n%s\n", body
      deb = 0; enabled = 1; body = ""; skipping = 0
    }
    BEGIN { enabled = 1 }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { if (!skipping) body = body $0 "\n"; next }
    {
      line = tolower($0); skipping = 0
      if (line ~ /^types:/) { if (line ~ /[ \t]deb([ \t]|$)/) deb = 1; skipping = 1; next }
      if (line ~ /^enabled:[ \t]*no/) { enabled = 0; next }
      if (line ~ /^architectures:/) { skipping = 1; next }
      body = body $0 "\n"
    }
    END { flush() }' "$1"
}

# Mirrors the machine's own package sources as deb-src entries, so that no
# address is written here: one-line entries into a .list file, deb822
# stanzas into a .sources file.
add_deb_src() {
  local f found lines="" stanzas=""
  while read -r f; do
    case "$f" in
      *.sources)
        found=$(deb822_to_src "$f")
        [ -n "$found" ] && stanzas+="$found"$'\n\n' ;;
      *)
        found=$(sed -nE 's/^[[:space:]]*deb([[:space:]]+)/deb-src\1/p' "$f")
        [ -n "$found" ] && lines+="$found"$'\n' ;;
    esac
  done < <(apt_lists)
  if [ -z "${lines//[[:space:]]/}" ] && [ -z "${stanzas//[[:space:]]/}" ]; then
    fail "no deb entry in the apt configuration to take a deb-src entry from"
  fi
  if [ -n "${lines//[[:space:]]/}" ]; then
    say "adding deb-src lines: /etc/apt/sources.list.d/folvane-deb-src.list"
    printf '%s' "$lines" | $sudo_cmd tee /etc/apt/sources.list.d/folvane-deb-src.list >/dev/null
  fi
  if [ -n "${stanzas//[[:space:]]/}" ]; then
    say "adding deb-src stanzas: /etc/apt/sources.list.d/folvane-deb-src.sources"
    printf '%s' "$stanzas" | $sudo_cmd tee /etc/apt/sources.list.d/folvane-deb-src.sources >/dev/null
  fi
}

# Adds the entries (and reads them in) unless some deb-src entry exists.
ensure_deb_src() {
  if ! has_deb_src; then
    add_deb_src
    $sudo_cmd apt-get update -qq || fail "apt-get update (deb-src)"
  fi
}

# Downloads the Debian source package PACKAGE into DIR, unpacks it (with
# Debian's patches) into DIR/PACKAGE, prints that folder and writes the
# version to DIR/PACKAGE.version. The newest version apt knows of comes
# first; when a mirror lacks one of its files (as it may for a fresh security
# update), the next older one is taken. Messages go to stderr.
fetch_deb_source() { # PACKAGE DIR
  local pkg=$1 dir=$2 versions v got=""
  list_versions() {
    apt-cache showsrc "$pkg" 2>/dev/null | sed -n "/^Package: $pkg\$/,/^\$/s/^Version: //p" | sort -Vru
  }
  versions=$(list_versions)
  if [ -z "$versions" ]; then
    $sudo_cmd apt-get update -qq >&2 || true
    versions=$(list_versions)
  fi
  [ -n "$versions" ] || { printf '[deb-src] no source package %s known to apt\n' "$pkg" >&2; return 1; }
  for v in $versions; do
    if (cd "$dir" && apt-get source --download-only -qq "$pkg=$v" >/dev/null 2>"$dir/$pkg.fetch.log"); then
      got=$v
      break
    fi
    printf '[deb-src] %s %s could not be fetched; trying an older version\n' "$pkg" "$v" >&2
  done
  [ -n "$got" ] || { cat "$dir/$pkg.fetch.log" >&2; return 1; }
  rm -rf "${dir:?}/$pkg"
  (cd "$dir" && dpkg-source --no-check -x "${pkg}_${got#*:}.dsc" "$pkg" >/dev/null) || return 1
  printf '%s\n' "$got" >"$dir/$pkg.version"
  printf '%s\n' "$dir/$pkg"
}
