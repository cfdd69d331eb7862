#!/usr/bin/env bash
# Installs the Debian packages Splicerly builds and tests with; does nothing when all are present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache lld pkg-config clang libclang-rt-14-dev llvm
    qtbase5-dev qtbase5-dev-tools libqt5svg5-dev libqt5xmlpatterns5-dev qtmultimedia5-dev libqt5opengl5-dev
    qttools5-dev qttools5-dev-tools
    libboost1.74-dev libboost-system1.74-dev libboost-stacktrace1.74-dev
    libgoogle-glog-dev libquazip1-qt5-dev zlib1g-dev
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
    libgtest-dev libgmock-dev libbenchmark-dev
    libqt5multimedia5-plugins pulseaudio libpulse-dev
    xvfb xauth xdotool libx11-dev libxfixes-dev git clang-format
)

# `make bench` also compares exports with melt, which the tests and the program never need, and reads the program's
# window in words over an accessibility bus (dbus-daemon, gdbus, at-spi2-core; the end-to-end cases that read words
# are skipped without them).
[ "${1:-}" = bench ] && packages+=(melt dbus-daemon libglib2.0-bin at-spi2-core)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
