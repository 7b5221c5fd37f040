#!/bin/bash
# Writes app/main/startup-order.txt: the functions of the program that run while it starts and
# shows My Day, which the link puts side by side (see app/main/CMakeLists.txt). The code a start
# runs is some 1 MB spread over 6 MB of text; the kernel maps a file's pages around each one
# touched, so spread code keeps nearly all of the text resident, and grouped code a fifth of it.
#
#   tools/startuporder/record.sh BUILD_DIR [DATABASE]
#
# Runs BUILD_DIR/app/quillmor under callgrind (valgrind) over a scratch profile, with a copy of
# DATABASE as its data when given (a profile with a year of tasks shows the rows a user sees),
# until the start-up maintenance has run and some seconds more, and keeps the names of the
# functions that ran. Needs valgrind and python3. A function missing from the list is only
# placed among the rest: the list need not follow every change, only the start's code paths.
set -euo pipefail
build=$(cd "$1" && pwd)
database=${2:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
program=$build/app/quillmor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home/Documents" "$home/run"
chmod 700 "$home/run"
if [ -n "$database" ]; then
  cp "$database" "$home/Documents/quillmor.db"
fi
env QT_QPA_PLATFORM=offscreen HOME="$home" XDG_CONFIG_HOME="$home/config" \
  XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" TZ=UTC \
  valgrind --tool=callgrind --dump-instr=yes --compress-pos=no --compress-strings=no \
  --callgrind-out-file="$work/profile" "$program" >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 600); do
  grep -q "Start-up maintenance" "$work/log" && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/log" >&2; exit 1; }
  sleep 0.5
done
# The first list and the clean-ups' later turns.
sleep 10
callgrind_control --dump "$pid" >/dev/null 2>&1
sleep 2
kill "$pid"
wait "$pid" || true
nm --defined-only -S "$program" >"$work/symbols"
python3 - "$work" "$program" "$root/app/main/startup-order.txt" <<'PY'
import bisect, glob, sys
work, program, out = sys.argv[1:4]
executed = set()
for path in glob.glob(work + "/profile*"):
    current = None
    for line in open(path, errors="replace"):
        if line.startswith("ob="):
            current = line[3:].strip()
        elif line.startswith("0x") and current == program:
            executed.add(int(line.split()[0], 16))
symbols = []
for line in open(work + "/symbols"):
    parts = line.split()
    if len(parts) == 4 and parts[2] in "tTwW":
        symbols.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
symbols.sort()
starts = [s[0] for s in symbols]
ran = {}
for address in executed:
    i = bisect.bisect_right(starts, address) - 1
    if i >= 0 and address < symbols[i][0] + max(symbols[i][1], 1):
        ran[symbols[i][2]] = symbols[i][0]
with open(out, "w") as f:
    for name, _ in sorted(ran.items(), key=lambda item: item[1]):
        f.write(name + "\n")
print(f"{len(ran)} functions written to {out}")
PY
