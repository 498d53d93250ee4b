#!/usr/bin/env bash
# Builds the Debian package build/tarvel_<version>_amd64.deb: installs what is
# missing, builds the programs, packs them with cpack and shows lintian's verdict.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd build
cpack -G DEB
deb=$(ls -t tarvel_*_amd64.deb | head -1)
echo
echo "Package: build/$deb"
dpkg-deb -f "$deb" Package Version Architecture Depends
echo
echo "lintian:"
lintian -I --tag-display-limit 0 "$deb" || true
