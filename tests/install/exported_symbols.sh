#!/usr/bin/env bash
# The shared library exports the functions of the public header and nothing else, under a
# versioned SONAME.
#   tests/install/exported_symbols.sh LIBRARY HEADER MAJOR
set -euo pipefail
library=$1
header=$2
major=$3

soname=$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')
if [ "$soname" != "libtobrel.so.$major" ]; then
  echo "SONAME is '$soname', not libtobrel.so.$major"
  exit 1
fi
exported=$(nm -D --defined-only "$library" | awk '{ print $3 }' | sort)
declared=$(grep -oE '\btobrel_[a-z_]+\(' "$header" | tr -d '(' | sort -u)
if [ "$exported" != "$declared" ]; then
  echo "exported names differ from the header's functions (< exported, > declared):"
  diff <(echo "$exported") <(echo "$declared") || true
  exit 1
fi
echo "exports: $(echo "$exported" | tr '\n' ' ')"
