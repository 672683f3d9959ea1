#!/bin/sh
# Installs the Debian package into a fresh Debian 12 root and starts the program under Xvfb until its first window
# shows. Run by hand, as root, with debootstrap installed and a Debian mirror reachable:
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
root=$(mktemp -d /var/tmp/tolvek-smoke.XXXXXX)
cleanup() {
    umount "$root/proc" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT

debootstrap --variant=minbase bookworm "$root" "${MIRROR:-http://deb.debian.org/debian}"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
chroot "$root" apt-get update -q
# Only what the package asks for, plus the X server to show its window on.
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "/tmp/$(basename "$deb")" xvfb xauth x11-utils
if chroot "$root" sh -c 'ldd /usr/lib/tolvek/tolvek /usr/lib/tolvek/*.so' | grep "not found"; then
    echo "FAIL: libraries missing after the installation" >&2
    exit 1
fi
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
tolvek &
app=$!
i=0
while ! xwininfo -root -tree | grep -q '"Tolvek"'; do
    i=$((i + 1))
    if ! kill -0 $app 2>/dev/null || [ $i -ge 300 ]; then
        echo "FAIL: no window of Tolvek" >&2
        kill $app $xvfb 2>/dev/null
        exit 1
    fi
    sleep 0.1
done
echo "ok: the installed program showed its first window"
kill $app $xvfb
INNER
