#!/bin/sh
# NYRO - Focus On (GNOME): Do Not Disturb on until the end time that Nyro writes, in ISO 8601 UTC
# (2025-03-01T14:30:00Z), to the file named by the first argument. The switch-off at that time runs
# in a session of its own, so it happens even when Nyro has quit by then.
set -eu

[ -r "${1:-}" ] || { echo "No end time was given." >&2; exit 2; }
end=$(date -u -d "$(cat "$1")" +%s 2>/dev/null) || { echo "The end time '$(cat "$1")' is not a date." >&2; exit 2; }

# A switch-off still waiting from an earlier session must not end this one early.
pending="${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/nyro-focus-off.pid"
if [ -f "$pending" ]; then
    pid=$(cat "$pending")
    grep -qs nyro-focus-off "/proc/$pid/cmdline" && kill -- "-$pid" 2>/dev/null || true
    rm -f "$pending"
fi

gsettings set org.gnome.desktop.notifications show-banners false

# Short sleeps, so that waking from suspend after the end time switches off at once.
export NYRO_FOCUS_PENDING="$pending"
setsid sh -c '
    end=$1
    while now=$(date -u +%s); [ "$now" -lt "$end" ]; do
        left=$((end - now))
        [ "$left" -gt 15 ] && left=15
        sleep "$left"
    done
    gsettings set org.gnome.desktop.notifications show-banners true
    rm -f "$NYRO_FOCUS_PENDING"
' nyro-focus-off "$end" </dev/null >/dev/null 2>&1 &
echo $! >"$pending"
