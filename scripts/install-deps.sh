#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Installs, with apt-get, whichever of the given Debian packages are missing: the build's own
# set when none are given, and with --build first, that set beside them, in one apt run. Needs
# root or sudo only when something is missing.
# Where there is no dpkg or apt-get, it names what to install and leaves that to you.
set -euo pipefail

build_set=false
if [ "${1:-}" = --build ] || [ $# -eq 0 ]; then
    build_set=true
    shift $(($# > 0))
fi
packages=("$@")
if $build_set; then
    packages+=(cmake make g++ qtbase5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n fonts-dejavu-core
              qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n libgl-dev
              pkg-config fuse3 libfuse3-dev xvfb libxtst-dev)
fi

if ! command -v dpkg-query >/dev/null; then
    echo "install-deps.sh: no dpkg here, so nothing was checked or installed. Install, with your" \
         "system's package manager, the equivalents of these Debian packages: ${packages[*]}" >&2
    exit 0
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null; then
    echo "install-deps.sh: these packages are missing and there is no apt-get to install them:" \
         "${missing[*]}. Install them with your package manager, then run this again." >&2
    exit 1
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q)
lock_wait=600

# A fresh machine's first-boot upgrades hold apt's locks for minutes. apt-get install waits for the
# dpkg lock when told to; apt-get update does not wait for the lists lock, so it is tried again.
update_package_lists() {
    local waited=0 log
    until log=$("${apt[@]}" update 2>&1); do
        if ! grep -q 'Could not get lock' <<<"$log" || [ "$waited" -ge "$lock_wait" ]; then
            printf '%s\n' "$log" >&2
            return 1
        fi
        [ "$waited" -gt 0 ] || echo "install-deps.sh: another apt holds the package lists; waiting for it" >&2
        sleep 5
        waited=$((waited + 5))
    done
    printf '%s\n' "$log"
}

echo "Installing: ${missing[*]}"
update_package_lists
"${apt[@]}" -o DPkg::Lock::Timeout="$lock_wait" install -y --no-install-recommends "${missing[@]}"
