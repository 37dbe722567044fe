#!/bin/sh
# NYRO - Focus Off (GNOME): Do Not Disturb off now, and the switch-off that the On script arranged
# for the end time is no longer needed.
set -eu

pending="${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/nyro-focus-off.pid"
if [ -f "$pending" ]; then
    pid=$(cat "$pending")
    grep -qs nyro-focus-off "/proc/$pid/cmdline" && kill -- "-$pid" 2>/dev/null || true
    rm -f "$pending"
fi

gsettings set org.gnome.desktop.notifications show-banners true
