#!/usr/bin/env bash
# The folders of src/ are layers, each using only those below it (CONTRIBUTING.md, "Layout").
# Fails when a file includes a header of a layer above its own, or when the program includes
# anything of the library but its public header.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(core mml translate document api cli)
rank() {
  local i
  for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && echo "$i" && return; done
  echo -1
}

status=0
for file in $(git ls-files 'src/*' 2>/dev/null || find src -type f); do
  own=$(echo "$file" | cut -d/ -f2)
  own_rank=$(rank "$own")
  if [ "$own_rank" -lt 0 ]; then
    echo "$file: folder '$own' is no layer"
    status=1
    continue
  fi
  while IFS= read -r included; do
    folder=${included%%/*}
    if [ "$own" = cli ]; then
      [ "$folder" = cli ] || [ "$included" = tobrel/tobrel.h ] && continue
      echo "$file: the program includes $included; it may use only tobrel/tobrel.h"
      status=1
    elif [ "$folder" = tobrel ]; then
      [ "$own_rank" -ge "$(rank api)" ] && continue
      echo "$file: includes the public header $included from below the interface"
      status=1
    elif [ "$(rank "$folder")" -gt "$own_rank" ]; then
      echo "$file: includes $included, from the layer above ($folder)"
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done
[ "$status" -eq 0 ] && echo "layers: every include runs downward"
exit "$status"
