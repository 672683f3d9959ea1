#!/bin/sh
# Installs the Debian package into a fresh Debian 12 root as a user would (apt, no recommends), checks that https
# trusts the system's certificate store there, starts the program under Xvfb until its main window shows at its
# real size and writes a picture of it to deb_smoke.png in the current folder, then removes and purges the package.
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
picture=$(pwd)/deb_smoke.png
root=$(mktemp -d /var/tmp/tolvek-smoke.XXXXXX)
# The root of a system: its other users (apt's downloader, man-db) must reach its files.
chmod 755 "$root"
cleanup() {
    umount "$root/proc" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT

debootstrap --variant=minbase bookworm "$root" "${MIRROR:-http://deb.debian.org/debian}"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
chroot "$root" apt-get update -q
# Only what the package asks for, plus the X server to show its window on and the tools to find and picture it.
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "/tmp/$(basename "$deb")" xvfb xauth x11-utils x11-apps netpbm
if chroot "$root" sh -c 'ldd /usr/lib/tolvek/tolvek /usr/lib/tolvek/*.so' | grep "not found"; then
    echo "FAIL: libraries missing after the installation" >&2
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
cp "$root/tmp/deb_smoke.png" "$picture"
echo "picture: $picture"

chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tolvek >/dev/null
if [ -e "$root/usr/lib/tolvek" ] || [ -e "$root/usr/bin/tolvek" ] || [ -e "$root/usr/share/doc/tolvek" ]; then
    echo "FAIL: files of the package remain after the purge" >&2
    exit 1
fi
echo "ok: the purge left nothing of the package"
