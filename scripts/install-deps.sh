#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tolvek needs. Idempotent: returns
# quickly when everything is present.
set -euo pipefail

PACKAGES=(
    # build (mold links faster than the system linker; the build takes it when present)
    build-essential cmake ninja-build ccache mold pkg-config git python3
    # libraries
    qt6-base-dev qt6-base-private-dev libqt6opengl6-dev qt6-base-dev-tools libgl-dev qcoro-qt6-dev libmpv-dev libavutil-dev libavcodec-dev libssl-dev qtkeychain-qt6-dev
    libfontconfig-dev libxcb1-dev libicu-dev nlohmann-json3-dev libsimdjson-dev libqrencode-dev libcurl4-openssl-dev
    # the embedded trailer player (optional for the build: without it trailers open on the watch page)
    qt6-webengine-dev qt6-webchannel-dev
    # voice messages of the support chat (optional for the build: without it the chat offers none)
    qt6-multimedia-dev
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev ffmpeg xvfb xauth libgl1-mesa-dri fonts-dejavu-core
    # the whole-program walk under a window manager (skipped without them)
    openbox x11-utils
    # the Debian package: file finds the programs whose libraries become its dependencies; appstream checks its
    # metainfo
    file appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
