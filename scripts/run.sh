#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tarvel on a local data folder
# (build/bin/DATA/) with the demonstration firm.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
bin="$PWD/build/bin"
if [ ! -f "$bin/Run.ini" ]; then
  # A first start on the local data folder: the program copies the templates and
  # opens the demonstration firm.
  mkdir -p "$bin/DATA"
  printf '[PATH]\r\nDataPath=%s/DATA/\r\n' "$bin" > "$bin/Run.ini"
fi
exec "$bin/tarvel"
