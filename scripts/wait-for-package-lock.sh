#!/usr/bin/env bash
# Waits while another process holds the Debian package system's locks, saying so once, so that
# an installation started meanwhile does not fail at once. On a machine's first boot the system's
# own update (apt-daily, unattended-upgrades) often holds them for minutes.
# Usage: scripts/wait-for-package-lock.sh
# KESTROV_PACKAGE_LOCKS, a list of files separated by ':', stands in for the system's locks.
set -euo pipefail

locks="${KESTROV_PACKAGE_LOCKS:-/var/lib/dpkg/lock-frontend:/var/lib/dpkg/lock:/var/lib/apt/lists/lock:/var/cache/apt/archives/lock}"
# Seconds between two looks.
poll=1

# The process that holds a lock on the file, or nothing. /proc/locks lists every lock of the
# system (dpkg's and apt's fcntl locks as POSIX, flock's as FLOCK) by device and inode; a
# waiting request is marked "->" and holds nothing.
holder() {
    local file=$1 device inode id
    [ -e "$file" ] || return 0
    read -r device inode <<<"$(stat -L -c '%d %i' "$file")" || return 0
    # The kernel writes the file system's device as major:minor in hex.
    id=$(printf '%02x:%02x:%s' $(((device >> 8) & 0xfff | (device >> 32) & ~0xfff)) \
        $((device & 0xff | (device >> 12) & ~0xff)) "$inode")
    awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks
}

said=""
while :; do
    held=""
    IFS=: read -r -a files <<<"$locks"
    for file in "${files[@]}"; do
        pid=$(holder "$file")
        if [ -n "$pid" ]; then
            held="$file (process $pid: $(ps -o comm= -p "$pid" 2>/dev/null || echo gone))"
            break
        fi
    done
    [ -z "$held" ] && break
    if [ -z "$said" ]; then
        echo "Waiting for the package lock $held to be released..."
        said=1
    fi
    sleep "$poll"
done
if [ -n "$said" ]; then
    echo "The package lock is free."
fi
