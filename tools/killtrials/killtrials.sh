#!/usr/bin/env bash
# The kill trials: runs the trial writer (quillmor-killtrial run) against one database file, kills
# it with SIGKILL at a random moment, reopens the file and checks it (quillmor-killtrial check);
# COUNT times, 20 unless given. Every trial continues on the file the last one left.
#
# Odd trials are killed by this script after a random delay, which lands anywhere: in the start,
# the opening and recovery of the file, a transaction's writes, its commit, or between steps.
# Even trials make the writer kill itself as it makes a random row change of its run, so they
# land inside a transaction for certain, at a random depth into it; the summary counts where the
# kills landed.
#
# Fails on the first unsound file (the folder with the file and its event logs is kept and
# named), when the writer ends before its kill, or when no trial interrupted a transaction.
#   killtrials.sh DRIVER [COUNT]
set -euo pipefail

driver=${1:?usage: killtrials.sh DRIVER [COUNT]}
count=${2:-20}
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmor-killtrials-XXXXXX")
file=$work/quillmor.db
declare -A seen=()

fail() {
  echo "$1" >&2
  echo "the file and the event logs are kept in $work" >&2
  exit 1
}

for ((i = 1; i <= count; i++)); do
  log=$work/events-$i.log
  : >"$log"
  if ((i % 2 == 1)); then
    # 20 to 400 ms after the start; the writes begin after some 20 ms.
    delay=$((20 + RANDOM % 381))
    how="killed after $delay ms"
    "$driver" run "$file" "$log" 30 2>"$work/stderr-$i" &
    pid=$!
    sleep "$(printf '0.%03d' "$delay")"
    kill -KILL "$pid" 2>/dev/null || true
  else
    # A loop of the writer makes some 1000 row changes.
    row=$((1 + RANDOM % 12000))
    how="killed at row change $row"
    "$driver" run "$file" "$log" 30 "$row" 2>"$work/stderr-$i" &
    pid=$!
  fi
  status=0
  wait "$pid" 2>/dev/null || status=$?
  if [ "$status" -ne 137 ]; then
    fail "trial $i: the writer ended by itself (status $status) before its kill: $(cat "$work/stderr-$i")"
  fi
  if ! result=$("$driver" check "$file" "$log"); then
    fail "trial $i, $how: $result"
  fi
  point=$(echo "$result" | cut -d' ' -f2)
  seen[$point]=$((${seen[$point]:-0} + 1))
  echo "trial $i, $how, $result"
done

summary="$count trials:"
for point in inside-transaction committing before-writes between-steps starting; do
  summary="$summary ${seen[$point]:-0} $point,"
done
echo "${summary%,}"
if [ "${seen[inside-transaction]:-0}" -eq 0 ]; then
  fail "no trial interrupted a transaction after its first write"
fi
rm -rf "$work"
