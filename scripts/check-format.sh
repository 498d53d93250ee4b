#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it with the
# repository's .clang-format. To format: scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run --Werror)
if [ "${1:-}" = "--fix" ]; then
  mode=(-i)
fi
if ! git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format "${mode[@]}"; then
  echo "Files not formatted by .clang-format (run scripts/check-format.sh --fix)." >&2
  exit 1
fi
