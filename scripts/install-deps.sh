#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running PLR need.
# A machine that already has all of them is left alone: nothing is fetched, so no
# network is needed there.
set -euo pipefail

# Compiler, build tools and the libraries the C++ code links against.
BUILD_PACKAGES=(
    build-essential cmake ninja-build
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libsqlite3-dev
)

# Other xBase readers and writers used by the interoperability tests.
INTEROP_PACKAGES=(
    python3 python3-dbf python3-dbfread libdbd-xbase-perl xxd
)

# clang with its runtime libraries builds the libFuzzer targets under fuzz/.
FUZZ_PACKAGES=(
    clang libclang-rt-14-dev
)

# The desktop program's windows, dialogs and printing (Qt 6 Widgets and PrintSupport, with
# its platform plugins, offscreen included, and OpenGL headers); the profit chart (Qt 6
# Charts, whose CMake package needs Qt 6 OpenGL's, which qt6-charts-dev does not pull in);
# a font for windows drawn without a desktop; a virtual display for looking at the real
# windows without a screen; pdfinfo and pdftoppm for checking and looking at PDF output.
GUI_PACKAGES=(
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev fonts-dejavu-core xvfb xauth poppler-utils
)

# pdfinfo, pdftotext and pdftoppm read back the PDF files reports are saved as, in tests.
PDF_PACKAGES=(
    poppler-utils
)

REQUIRED=("${BUILD_PACKAGES[@]}" "${INTEROP_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
          "${GUI_PACKAGES[@]}" "${PDF_PACKAGES[@]}")

is_installed() {
    [[ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" == installed ]]
}

missing=()
for package in "${REQUIRED[@]}"; do
    is_installed "$package" || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
as_root=()
if ((EUID != 0)); then
    command -v sudo >/dev/null || {
        echo "Packages missing (${missing[*]}) and sudo is not available: install them as root." >&2
        exit 1
    }
    as_root=(sudo)
fi
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
