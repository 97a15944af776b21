#!/usr/bin/env bash
# Makes sure the Debian packages that Kestrov needs are installed.
# Usage: scripts/deps.sh build|run|fuzz
# As root the missing packages are installed with apt-get, after waiting while another
# process (the system's own update, often, on a first boot) holds the package lock;
# otherwise the script prints the command that installs them and fails.
set -euo pipefail

# qt6-svg-dev: the SVG export; poppler-utils: pdftoppm, with which the tests read exported PDFs.
packages=(cmake make g++ qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev zlib1g-dev libdeflate-dev gemmi-dev tao-pegtl-dev
    poppler-utils)
if [ "${1:-build}" = "run" ]; then
    packages+=(qt6-qpa-plugins)
fi
if [ "${1:-build}" = "fuzz" ]; then
    packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "$(dirname "$0")/wait-for-package-lock.sh"
    # Should another process take the lock between the look and the start, apt waits for it too.
    apt-get -o DPkg::Lock::Timeout=3600 update -q || true
    apt-get -o DPkg::Lock::Timeout=3600 install -y -q "${missing[@]}"
else
    echo "Kestrov needs these Debian packages, which are not installed: ${missing[*]}" >&2
    echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
