#!/usr/bin/env bash
# Each record of the shared state is changed only by the code that owns it;
# everything else reads it, or calls a function of the owner. This finds the
# lines of the program that change a field of a record outside its owner's
# folders: an assignment or compound assignment, ++/--, a call that changes
# a container (fill, clear, push_back, ...), or a non-const reference bound
# to the record or a part of it. The records' own resets in
# src/base/SharedState.cpp count as the owner's.
#
#   tests/base/check_state_owners.sh SOURCE_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
cd "$1/src"

# record   owner folders (under src/, with their ui/)
owners='
Link       shell
Session    shell
Settings   canopen devicenet
Operation  link
Eeprom     link
Canopen    canopen
DeviceNet  devicenet
Rack       modules
'

index='(\[[^]]*\])*'
member="(\.[A-Za-z_]\w*$index)*"
assign='\s*(=[^=]|\+=|-=|\*=|/=|\|=|&=|\^=|<<=|>>=|\+\+|--)'
change='\.(fill|clear|push_back|emplace_back|emplace|resize|assign|insert|erase|swap|pop_back)\('
found=0
while read -r record folders; do
  [ -n "$record" ] || continue
  field="\.$record\.[A-Za-z_]\w*$index$member"
  pattern="$field($assign|$change)|(\+\+|--)\s*[\w.()>-]*\.$record\.|(^|[^t]\s)\w+&\s+\w+\s*=\s*[\w.()>-]*\.$record\b"
  exclude=()
  for f in $folders; do exclude+=(--exclude-dir="$f"); done
  if hits=$(grep -rnP --include='*.cpp' --include='*.h' "${exclude[@]}" "$pattern" . |
            grep -v '^\./base/SharedState\.\(h\|cpp\):'); then
    echo "$record is owned by $folders; changed elsewhere:" >&2
    echo "$hits" >&2
    found=1
  fi
done <<< "$owners"
exit $found
