#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Installs what the build needs, builds the demo file browser into build/demo and
# starts it; arguments go to the demo (try --help). Without a display it writes a
# screenshot instead and prints the file's path.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build/demo --parallel "$(nproc)" --target fsv-demo
demo=build/demo/demo/fsv-demo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    screenshot="$PWD/build/demo/screenshot.png"
    echo "No display: neither \$DISPLAY nor \$WAYLAND_DISPLAY is set, so the demo cannot open a window."
    echo "Writing a screenshot of it instead, with QT_QPA_PLATFORM=offscreen."
    QT_QPA_PLATFORM=offscreen "$demo" "$@" --screenshot "$screenshot"
    echo "Screenshot written to: $screenshot"
    exit 0
fi
exec "$demo" "$@"
