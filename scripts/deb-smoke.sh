#!/bin/sh
# Installs the Debian package into fresh Debian 12 roots as a user would with apt: once with only what it needs (no
# recommends, as a small TV box installs it) and once with its recommendations (the web engine of the trailers and Qt
# Multimedia of voice messages). In each it prints how many packages and megabytes the installation took, checks that
# https trusts the system's certificate store, starts the program under Xvfb until its main window shows at its real
# size and writes a picture of it (deb_smoke_<mode>.png in the current folder), then removes and purges the package.
# Run by hand, as root, with debootstrap installed and a Debian mirror reachable:
#   scripts/deb-smoke.sh build/Tolvek-<version>.deb      (MIRROR=http://deb.debian.org/debian)
set -eu
[ $# -eq 1 ] && [ -f "$1" ] || {
    echo "usage: $0 <Tolvek-version.deb>" >&2
    exit 2
}
command -v debootstrap >/dev/null || {
    echo "needs debootstrap (apt-get install debootstrap)" >&2
    exit 2
}
[ "$(id -u)" -eq 0 ] || {
    echo "needs root (debootstrap and chroot)" >&2
    exit 2
}
deb=$(realpath "$1")
here=$(pwd)
base=$(mktemp -d /var/tmp/tolvek-smoke.XXXXXX)
root=""
# The root of a system: its other users (apt's downloader, man-db) must reach its files.
chmod 755 "$base"
cleanup() {
    if [ -n "$root" ]; then
        umount "$root/proc" 2>/dev/null || true
        rm -rf "$root"
    fi
    rm -rf "$base"
}
trap cleanup EXIT

debootstrap --variant=minbase bookworm "$base" "${MIRROR:-http://deb.debian.org/debian}"
chroot "$base" apt-get update -q
# The X server to show the window on and the tools to find and picture it, apart from what the package brings.
chroot "$base" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    xvfb xauth x11-utils x11-apps netpbm >/dev/null

# smoke <mode>: "minimal" installs without recommends, "full" with them.
smoke() {
    mode=$1
    root=$(mktemp -d /var/tmp/tolvek-smoke-$mode.XXXXXX)
    cp -a "$base/." "$root/"
    mount -t proc proc "$root/proc"
    cp "$deb" "$root/tmp/"
    recommends=--no-install-recommends
    [ "$mode" = full ] && recommends=--install-recommends
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $recommends \
        "/tmp/$(basename "$deb")" >"$root/tmp/install.log"
    echo "$mode install: $(grep -E "newly installed" "$root/tmp/install.log");" \
        "$(grep -E "^After this operation" "$root/tmp/install.log")"
    if chroot "$root" sh -c 'ldd /usr/lib/tolvek/tolvek /usr/lib/tolvek/libApp.so /usr/lib/tolvek/libtolvek_mpv.so' |
        grep "not found"; then
        echo "FAIL ($mode): libraries missing after the installation" >&2
        exit 1
    fi
    if [ "$mode" = full ] && chroot "$root" sh -c 'ldd /usr/lib/tolvek/*.so' | grep "not found"; then
        echo "FAIL ($mode): a module's libraries are missing although the recommendations were installed" >&2
        exit 1
    fi
# https on loopback with a certificate of a test authority: refused until the authority is in the system's store.
chroot "$root" sh -s <<'TLS'
set -eu
mkdir /tmp/tls && cd /tmp/tls
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 -subj "/CN=Tolvek smoke test CA" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=localhost" 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >server.ext
openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 -extfile server.ext \
    -out server.crt 2>/dev/null
openssl s_server -quiet -accept 127.0.0.1:8443 -cert server.crt -key server.key -www >/dev/null 2>&1 &
server=$!
trap 'kill $server' EXIT
fetch() {
    printf 'GET / HTTP/1.0\r\n\r\n' |
        openssl s_client -quiet -verify_return_error -verify_hostname localhost -connect 127.0.0.1:8443 2>/dev/null |
        grep -q "^HTTP/1.0 200"
}
i=0
while ! openssl s_client -connect 127.0.0.1:8443 </dev/null >/dev/null 2>&1 && [ $i -lt 50 ]; do
    i=$((i + 1))
    sleep 0.1
done
if fetch; then
    echo "FAIL: https trusted a certificate of an unknown authority" >&2
    exit 1
fi
cp ca.crt /usr/local/share/ca-certificates/tolvek-smoke.crt
update-ca-certificates >/dev/null
fetch || { echo "FAIL: https does not trust the system's certificate store" >&2; exit 1; }
echo "ok: https trusts the system's certificate store"
TLS

chroot "$root" sh -s <<'INNER'
set -u
export HOME=/root DISPLAY=:99 QT_QPA_PLATFORM=xcb
Xvfb :99 -screen 0 1280x800x24 -nolisten tcp &
xvfb=$!
i=0
while ! xwininfo -root >/dev/null 2>&1; do
    i=$((i + 1))
    [ $i -lt 100 ] || { echo "FAIL: Xvfb did not start" >&2; kill $xvfb; exit 1; }
    sleep 0.1
done
# Qt also names small helper windows after the program: the main window is the one shown at a real size.
main_window() {
    for id in $(xwininfo -root -tree | awk '/"Tolvek"/ { print $1 }'); do
        xwininfo -id "$id" | awk -v id="$id" '
            /Width:/ { w = $2 } /Height:/ { h = $2 } /Map State: IsViewable/ { shown = 1 }
            END { if (shown && w >= 640 && h >= 360) { print id; exit 0 } exit 1 }' && return 0
    done
    return 1
}
tolvek &
app=$!
i=0
while ! window=$(main_window); do
    i=$((i + 1))
    if ! kill -0 $app 2>/dev/null || [ $i -ge 300 ]; then
        echo "FAIL: no main window of Tolvek" >&2
        xwininfo -root -tree | grep '"Tolvek"' >&2
        kill $app $xvfb 2>/dev/null
        exit 1
    fi
    sleep 0.1
done
# Time for the first screen to be drawn into the window.
sleep 5
xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmtopng >/tmp/deb_smoke.png
echo "ok: the installed program showed its main window ($(xwininfo -id "$window" | awk '/geometry/ { print $2 }'))"
kill $app $xvfb
INNER
cp "$root/tmp/deb_smoke.png" "$here/deb_smoke_$mode.png"
echo "picture: $here/deb_smoke_$mode.png"

chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tolvek >/dev/null
if [ -e "$root/usr/lib/tolvek" ] || [ -e "$root/usr/bin/tolvek" ] || [ -e "$root/usr/share/doc/tolvek" ]; then
    echo "FAIL ($mode): files of the package remain after the purge" >&2
    exit 1
fi
echo "ok ($mode): the purge left nothing of the package"
umount "$root/proc"
rm -rf "$root"
root=""
}

smoke minimal
smoke full
