#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only when missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config mold
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev libqt6opengl6-dev
    qt6-tools-dev qt6-tools-dev-tools libqt6svg6 qt6-qpa-plugins libgl-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    xvfb xauth x11-utils openbox imagemagick poppler-utils fonts-dejavu-core
    iproute2 nut-server
    # The metrics tests scrape the engine with a real Prometheus and check with promtool.
    prometheus
    # The TLS tests make upsd a certificate; Debian's upsd takes it from an NSS database.
    openssl libnss3-tools
    python3-aiosmtpd snmptrapd
    # The overview's notification test starts its own session bus.
    dbus dbus-bin
    # `make deb` and the packaging test: the packages' tools and their checkers.
    dpkg-dev lintian desktop-file-utils appstream systemd man-db groff-base python3
)
# `make fuzz` builds the libFuzzer programs with clang.
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/tmp/gw-apt.log 2>&1 || { cat /tmp/gw-apt.log; exit 1; }
