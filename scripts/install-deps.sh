#!/usr/bin/env bash
# Installs the Debian 12 packages Tarvel needs to build, test and run.
# Installs only what is missing; safe to run again.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev qt6-gtk-platformtheme
  qt6-translations-l10n
  libsqlite3-dev sqlite3 libsodium-dev libicu-dev
  libzip-dev ziptool zip
  mdbtools-dev libpugixml-dev
  mdbtools python3-openpyxl python3-xlrd python3-dbfread
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-apps imagemagick
  fonts-liberation fonts-dejavu-core locales
  libcurl4-openssl-dev
  xdg-utils
  openssl
  dpkg-dev
  file
  librsvg2-bin
  desktop-file-utils
  appstream
  lintian
  bash-completion
  postgresql-15
  libpq-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
