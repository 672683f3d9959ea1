#!/bin/sh
# Builds the Debian package from the build tree into a throw-away folder and checks its control fields and
# contents with dpkg-deb, without root and without installing it.
#   deb_package_test.sh <build folder> <version> [cpack]
set -eu
build=$1
version=$2
cpack=${3:-cpack}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cpack" --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log" >&2
    fail "cpack did not build the package"
}
deb=$out/Tolvek-$version.deb
[ -f "$deb" ] || fail "no $deb; found: $(ls "$out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tolvek ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
# Computed from the linked libraries: the program's own, the media engine's, and Qt's platform plug-in.
# The certificate store links nobody either, and a minimal installation has none; libcurl and libcrypto are loaded,
# not linked.
for needed in libc6 libqt6widgets6 libqt6network6 libmpv2 qt6-qpa-plugins ca-certificates libcurl4 libssl3; do
    echo "$depends" | grep -Eq "(^|, )$needed( |,|$)" || fail "Depends lacks $needed: $depends"
done

dpkg-deb -c "$deb" >"$out/contents"
has() { grep -Eq " \./$1( |$)" "$out/contents" || fail "the package lacks /$1"; }
# Every module the program loads lies beside App in the build's program folder, and each of them in the package.
for module in "$build"/bin/*.so; do
    has "usr/lib/tolvek/$(basename "$module")"
done
# The optional modules' own libraries are recommended, not needed: the program carries on without them.
recommends=$(field Recommends)
for optional in libtolvek_trailer_web.so:libqt6webenginecore6 libtolvek_audio_recorder.so:libqt6multimedia6; do
    module=${optional%%:*}
    library=${optional#*:}
    [ -f "$build/bin/$module" ] || continue
    echo "$recommends" | grep -Eq "(^|, )$library( |,|$)" || fail "Recommends lacks $library: $recommends"
    if echo "$depends" | grep -Eq "(^|, )$library( |,|$)"; then fail "Depends needs $library: $depends"; fi
done
for file in usr/lib/tolvek/tolvek usr/lib/tolvek/libApp.so usr/lib/tolvek/libtolvek_mpv.so \
    usr/share/applications/tolvek.desktop usr/share/metainfo/tolvek.metainfo.xml \
    usr/share/doc/tolvek/copyright usr/share/doc/tolvek/changelog.gz usr/share/doc/tolvek/lizenzen/ffmpeg-LGPL-2.1.txt \
    usr/share/man/man1/tolvek.1.gz; do
    has "$file"
done
for size in 16 32 48 64 128 256; do
    has "usr/share/icons/hicolor/${size}x${size}/apps/tolvek.png"
done
grep -Eq " \./usr/bin/tolvek -> \.\./lib/tolvek/tolvek$" "$out/contents" || fail "no link /usr/bin/tolvek"
if grep -Eq "$build|/home/|/tmp/" "$out/contents"; then fail "a path of the build machine was packaged"; fi

dpkg-deb -x "$deb" "$out/root"
grep -q "^Categories=AudioVideo;Video;TV;$" "$out/root/usr/share/applications/tolvek.desktop" ||
    fail "the desktop entry's categories"
grep -q "release version=\"$version\"" "$out/root/usr/share/metainfo/tolvek.metainfo.xml" ||
    fail "the metainfo's release"
# Nothing may look for libraries in the build tree.
for elf in "$out"/root/usr/lib/tolvek/*; do
    if readelf -d "$elf" | grep -Eq "R(UN)?PATH"; then fail "$elf keeps a library path"; fi
done
if command -v lintian >/dev/null; then
    # Root gets a hint on standard error; what counts is the report.
    lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian reports: $(lintian "$deb" 2>/dev/null)"
fi
if command -v appstreamcli >/dev/null; then
    # The component id is the program's name: the maker's domain for a reverse-domain id is not known here.
    appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info \
        "$out/root/usr/share/metainfo/tolvek.metainfo.xml" || fail "appstreamcli rejects the metainfo"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$out/root/usr/share/applications/tolvek.desktop" || fail "the desktop entry is invalid"
fi
echo "ok: $(basename "$deb"), Depends: $depends; Recommends: $recommends"
