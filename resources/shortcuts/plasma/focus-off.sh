#!/bin/sh
# NYRO - Focus Off (KDE Plasma): Do Not Disturb off now. The holder that the On script left running
# gives the request back and leaves the bus, and with it Plasma shows notifications again.
set -eu

pending="${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/nyro-focus-hold.pid"
if [ -f "$pending" ]; then
    pid=$(cat "$pending")
    grep -qs hold-do-not-disturb "/proc/$pid/cmdline" && kill "$pid" 2>/dev/null || true
    rm -f "$pending"
fi
