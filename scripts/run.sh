#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tarvel on a local data folder
# with the demonstration firm.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/bin/tarvel
