#!/bin/sh
# Idle cost of a held connection: quorvane-cli connects to the virtual instrument, reports its
# status and keeps the link (firmware and status polls running) for SECONDS more. Prints the
# process's CPU time as a share of one core over its whole run; the goal is under 0.5 %.
#
#   bench/e2e/idle-cost.sh [path/to/quorvane-cli] [SECONDS]     (defaults: build/cli/quorvane-cli, 10)
#
# Settings and folders of the run live in a temporary folder.
set -eu
cli=${1:-build/cli/quorvane-cli}
seconds=${2:-10}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/home"
mkdir -m 700 "$scratch/runtime"

XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" HOME="$scratch/home" \
QT_QPA_PLATFORM=offscreen /usr/bin/python3 - "$cli" "$seconds" <<'PY'
import os, subprocess, sys, time

cli, seconds = sys.argv[1], sys.argv[2]
start = time.monotonic()
child = subprocess.Popen([cli, "--virtual-instrument", "status", "--hold", seconds],
                         stdout=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
wall = time.monotonic() - start
cpu = usage.ru_utime + usage.ru_stime
print(f"exit={os.waitstatus_to_exitcode(status)} wall={wall:.2f}s user={usage.ru_utime*1000:.1f}ms "
      f"sys={usage.ru_stime*1000:.1f}ms cpu={100 * cpu / wall:.3f}% of a core "
      f"voluntary_switches={usage.ru_nvcsw}")
PY
