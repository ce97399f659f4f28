# Shared by scripts/setup and scripts/setup-fuzz: the image libraries beside
# libjpeg-turbo (zlib, libpng, giflib, libwebp), each built statically from
# Debian's source package into a folder of its own under build/deps.
# Needs say, fail, sudo_cmd, deps and root, and scripts/lib/deb_src.sh.
#
# A caller sets the compilers first:
#   lib_cc, lib_ar     C compiler and archiver
#   lib_nm, lib_objcopy  nm and objcopy of the same object format
#   lib_cflags         flags of every C file
#   lib_cmake_args     (array) what a CMake build needs to use the same compiler
# and calls build_image_libs KIND (mingw or fuzz): the folders are
# build/deps/KIND-zlib, KIND-libpng, KIND-giflib and KIND-libwebp. Little CMS,
# the colour management library, is apart from them: build_lcms2_lib KIND
# makes build/deps/KIND-lcms2 with the same compilers, lib_lcms2_cflags added
# to its files' flags.
#
# Each folder is laid out beside its place and moved in whole, so that a
# half-made one never exists, and holds a VERSION file with the Debian
# version it was built from. Two first runs at once wait for each other.

image_lib_ready() { # PREFIX LIBRARY-FILE HEADER
  [ -f "$1/lib/$2" ] && [ -f "$1/include/$3" ] && [ -f "$1/VERSION" ] &&
    { [ "$2" != libwebp.a ] || [ -f "$1/ALLOCATOR" ]; }
}

# Sources, compiled one by one into lib/NAME.a (zlib and giflib: a handful
# of files with no configuration step of their own worth running).
compile_archive() { # SRC-DIR STAGE LIB-NAME FILE...
  local dir=$1 stage=$2 name=$3; shift 3
  local f objs=()
  mkdir -p "$stage/obj" "$stage/lib"
  for f in "$@"; do
    $lib_cc $lib_cflags -I"$dir" ${lib_extra_includes:-} -c "$dir/$f" -o "$stage/obj/${f%.c}.o" \
      >>"$stage/build.log" 2>&1 || { tail -20 "$stage/build.log"; return 1; }
    objs+=("$stage/obj/${f%.c}.o")
  done
  $lib_ar rcs "$stage/lib/$name.a" "${objs[@]}"
  rm -rf "$stage/obj"
}

# Moves the staged folder into its place, with the version it came from.
install_stage() { # STAGE PREFIX VERSION
  printf '%s\n' "$3" >"$1/VERSION"
  rm -f "$1/build.log"
  rm -rf "$2"
  mv "$1" "$2"
}

build_zlib() { # WORK PREFIX
  local work=$1 prefix=$2 src
  src=$(fetch_deb_source zlib "$work") || fail "apt-get source zlib"
  local stage="$work/stage-zlib"
  compile_archive "$src" "$stage" libz adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c \
    gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c || fail "building zlib"
  mkdir -p "$stage/include"
  cp "$src/zlib.h" "$src/zconf.h" "$stage/include/"
  install_stage "$stage" "$prefix" "$(cat "$work/zlib.version")"
}

# libpng's own prebuilt configuration (every feature of a default build) and
# plain C filters: the SSE2 ones would need a processor that some machines
# that still run the player lack.
build_libpng() { # WORK PREFIX ZLIB-PREFIX
  local work=$1 prefix=$2 zlib=$3 src
  src=$(fetch_deb_source libpng1.6 "$work") || fail "apt-get source libpng1.6"
  cp "$src/scripts/pnglibconf.h.prebuilt" "$src/pnglibconf.h"
  local stage="$work/stage-libpng"
  lib_extra_includes="-I$zlib/include" compile_archive "$src" "$stage" libpng png.c pngerror.c pngget.c pngmem.c \
    pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c \
    pngwutil.c || fail "building libpng"
  mkdir -p "$stage/include"
  cp "$src/png.h" "$src/pngconf.h" "$src/pnglibconf.h" "$stage/include/"
  install_stage "$stage" "$prefix" "$(cat "$work/libpng1.6.version")"
}

build_giflib() { # WORK PREFIX
  local work=$1 prefix=$2 src
  src=$(fetch_deb_source giflib "$work") || fail "apt-get source giflib"
  local stage="$work/stage-giflib"
  compile_archive "$src" "$stage" libgif dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c \
    openbsd-reallocarray.c quantize.c || fail "building giflib"
  mkdir -p "$stage/include"
  cp "$src/gif_lib.h" "$stage/include/"
  install_stage "$stage" "$prefix" "$(cat "$work/giflib.version")"
}

# The whole library (the encoder too, for the fuzz seeds); linking takes only
# what is called. Its every allocation (all made in utils.c) goes to
# folvane_webp_malloc, _calloc and _free instead of the C library's, which
# content/pictures/webp_decode.cpp defines to hold a decode to its budget: the
# prefix-code tables of a lossless file grow with what its few bytes claim,
# which no estimate from the header can bound. SIMD chosen at run time by the library, as the processor
# allows (turned off, its x86 build no longer compiles). No threads: the decoder runs on the loader's thread, and
# libwebp's Windows threads would import Vista's condition variables.
build_libwebp() { # WORK PREFIX
  local work=$1 prefix=$2 src
  src=$(fetch_deb_source libwebp "$work") || fail "apt-get source libwebp"
  local stage="$work/stage-libwebp"
  mkdir -p "$stage/lib" "$stage/include/webp"
  cmake -S "$src" -B "$work/webp-build" -G Ninja "${lib_cmake_args[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$stage" -DBUILD_SHARED_LIBS=OFF -DWEBP_USE_THREAD=OFF \
    -DWEBP_ENABLE_SIMD=ON -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
    -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF \
    >"$work/webp-configure.log" 2>&1 || { tail -30 "$work/webp-configure.log"; fail "configuring libwebp"; }
  cmake --build "$work/webp-build" --target webp >"$work/webp-build.log" 2>&1 \
    || { tail -30 "$work/webp-build.log"; fail "building libwebp"; }
  cp "$work/webp-build/libwebp.a" "$stage/lib/"
  local u="" f renames=() symbols
  symbols=$("$lib_nm" "$stage/lib/libwebp.a" 2>/dev/null) || fail "listing libwebp's symbols"
  # i686 Windows objects name C functions with a leading underscore.
  if grep -qE ' U _malloc$' <<<"$symbols"; then u=_; fi
  for f in malloc calloc free; do renames+=(--redefine-sym "$u$f=${u}folvane_webp_$f"); done
  $lib_objcopy "${renames[@]}" "$stage/lib/libwebp.a" || fail "redirecting libwebp's allocations"
  symbols=$("$lib_nm" "$stage/lib/libwebp.a" 2>/dev/null) || fail "listing libwebp's symbols"
  if grep -qE ' U _?(malloc|calloc|realloc|free)$' <<<"$symbols" || ! grep -q 'folvane_webp_malloc' <<<"$symbols"; then
    fail "libwebp still calls the C library's allocator"
  fi
  printf 'malloc calloc free -> folvane_webp_*\n' >"$stage/ALLOCATOR"
  cp "$src/src/webp/decode.h" "$src/src/webp/encode.h" "$src/src/webp/types.h" "$stage/include/webp/"
  install_stage "$stage" "$prefix" "$(cat "$work/libwebp.version")"
}

build_image_libs() { # KIND
  local kind=$1
  local zlib="$deps/$kind-zlib" png="$deps/$kind-libpng" gif="$deps/$kind-giflib" webp="$deps/$kind-libwebp"
  have_all() {
    image_lib_ready "$zlib" libz.a zlib.h && image_lib_ready "$png" libpng.a png.h &&
      image_lib_ready "$gif" libgif.a gif_lib.h && image_lib_ready "$webp" libwebp.a webp/decode.h
  }
  if have_all; then
    say "zlib, libpng, giflib, libwebp ($kind): cached in $deps/$kind-*"
    return 0
  fi
  mkdir -p "$deps"
  exec 8>"$deps/$kind-image-libs.lock"
  flock 8 # another developer's first run may be building them right now
  if have_all; then
    exec 8>&-
    return 0
  fi
  rm -rf "$deps/$kind-image-libs-src."* # left by a run that failed; none runs now
  ensure_deb_src
  local work
  work=$(mktemp -d "$deps/$kind-image-libs-src.XXXXXX")
  chmod 755 "$work" # apt-get source drops to the _apt user for the download
  image_lib_ready "$zlib" libz.a zlib.h || { say "building zlib ($kind)"; build_zlib "$work" "$zlib"; }
  image_lib_ready "$png" libpng.a png.h || { say "building libpng ($kind)"; build_libpng "$work" "$png" "$zlib"; }
  image_lib_ready "$gif" libgif.a gif_lib.h || { say "building giflib ($kind)"; build_giflib "$work" "$gif"; }
  image_lib_ready "$webp" libwebp.a webp/decode.h || { say "building libwebp ($kind)"; build_libwebp "$work" "$webp"; }
  rm -rf "$work"
  exec 8>&-
}

# Little CMS: its library's C sources (src/*.c) compiled and archived, none of
# its tools, tests or plug-ins (threads, fast float). On Windows it locks with
# critical sections and one mutex made with CreateMutex, which Windows XP has.
# With lib_xp_objdump set (the i686 build), the whole archive is first linked
# into a throwaway DLL, whose imports must all be in Windows XP SP3 whatever
# part of the library the plug-in comes to call; IMPORTS keeps their list.
# CFLAGS holds the flags it was compiled with: other flags build it anew.
build_lcms2() { # WORK PREFIX
  local work=$1 prefix=$2 src f files=()
  src=$(fetch_deb_source lcms2 "$work") || fail "apt-get source lcms2"
  for f in "$src"/src/*.c; do [ -f "$f" ] && files+=("${f##*/}"); done
  [ ${#files[@]} -gt 0 ] || fail "lcms2's source package has no src/*.c"
  local stage="$work/stage-lcms2"
  lib_cflags="$lib_cflags ${lib_lcms2_cflags:-}" lib_extra_includes="-I$src/include" \
    compile_archive "$src/src" "$stage" liblcms2 "${files[@]}" || fail "building lcms2"
  if [ -n "${lib_xp_objdump:-}" ]; then
    $lib_cc -shared -static-libgcc -o "$work/lcms2-whole.dll" \
      -Wl,--whole-archive "$stage/lib/liblcms2.a" -Wl,--no-whole-archive >>"$stage/build.log" 2>&1 \
      || { tail -20 "$stage/build.log"; fail "linking lcms2 whole into a DLL"; }
    cmake -DMODULE="$work/lcms2-whole.dll" -DOBJDUMP="$lib_xp_objdump" -DLIST="$stage/IMPORTS" \
      -P "$root/cmake/check_xp_imports.cmake" >>"$stage/build.log" || fail "lcms2 imports what Windows XP SP3 lacks"
    say "lcms2 ($kind): its $(wc -l <"$stage/IMPORTS") imports, with the C runtime's, are all in Windows XP SP3"
  fi
  mkdir -p "$stage/include"
  cp "$src/include/lcms2.h" "$src/include/lcms2_plugin.h" "$stage/include/"
  lcms2_flags >"$stage/CFLAGS"
  install_stage "$stage" "$prefix" "$(cat "$work/lcms2.version")"
}

lcms2_flags() { printf '%s\n' "$lib_cflags ${lib_lcms2_cflags:-}"; }

build_lcms2_lib() { # KIND
  local kind=$1 prefix="$deps/$1-lcms2"
  have_lcms2() {
    image_lib_ready "$prefix" liblcms2.a lcms2.h && [ -f "$prefix/include/lcms2_plugin.h" ] &&
      [ "$(cat "$prefix/CFLAGS" 2>/dev/null)" = "$(lcms2_flags)" ]
  }
  if have_lcms2; then
    say "lcms2 ($kind): cached in $prefix"
    return 0
  fi
  mkdir -p "$deps"
  exec 8>"$deps/$kind-lcms2.lock"
  flock 8
  if have_lcms2; then
    exec 8>&-
    return 0
  fi
  rm -rf "$deps/$kind-lcms2-src."*
  ensure_deb_src
  local work
  work=$(mktemp -d "$deps/$kind-lcms2-src.XXXXXX")
  chmod 755 "$work"
  say "building lcms2 ($kind)"
  build_lcms2 "$work" "$prefix"
  rm -rf "$work"
  exec 8>&-
}
