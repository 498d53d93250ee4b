#!/usr/bin/env bash
# Fills OUT/<reader>/ with seed inputs for the fuzz targets from the sample files
# beside the repository (../shared/data/samples) and the test workbooks. Usage:
# fuzz/make-seeds.sh OUT
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
samples="$here/../shared/data/samples"
out=${1:?usage: make-seeds.sh OUT}
mkdir -p "$out"/{text,dbf,xls,xlsx,access}
cp "$samples"/csv/*.csv "$out/text/"
cp "$samples"/xls/*.xls "$out/xls/"
cp "$here"/tests/import/sources/xls/*.xls "$out/xls/" # charts, formulas, Excel 5/95
cp "$samples"/xlsx/*.xlsx "$out/xlsx/"
# Access files are large: only the small ones seed the corpus.
find "$samples/mdb" -name '*.mdb' -size -400k -exec cp {} "$out/access/" \;
# A dBase seed is the table's length (4 bytes, little-endian), the table, the memo.
find "$samples/dbf" -iname '*.dbf' -size -200k | while read -r table; do
  base="${table%.*}"
  memo=$(ls "$base".[dDfF][bBpP][tT] 2>/dev/null | head -n1 || true)
  size=$(stat -c %s "$table")
  {
    printf "%08x" "$size" | sed -E 's/(..)(..)(..)(..)/\4\3\2\1/' | xxd -r -p
    cat "$table"
    if [ -n "$memo" ]; then head -c 65536 "$memo"; fi
  } > "$out/dbf/$(basename "$base").seed"
done
