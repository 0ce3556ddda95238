#!/usr/bin/env bash
# Draws the desktop program's windows into PNG files without a display:
#   scripts/screenshots.sh [OUTPUT-DIRECTORY]   (default: build/screenshots)
# The pages are drawn on a fresh copy of the sample data.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh >/dev/null
cmake --build build --target plr_screenshots >/dev/null

out=$(realpath -m "${1:-build/screenshots}")
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
build/src/cli/plrtool --dir "$data" init --sample >/dev/null
QT_QPA_PLATFORM=offscreen build/src/app/plr_screenshots "$data" "$out"
ls "$out"
