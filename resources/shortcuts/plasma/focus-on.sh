#!/bin/sh
# NYRO - Focus On (KDE Plasma): Do Not Disturb on until the end time that Nyro writes, in ISO 8601 UTC
# (2025-03-01T14:30:00Z), to the file named by the first argument. Plasma keeps notifications back for
# as long as the program that asked stays on the session bus, so a small holder stays there until the
# end time, in a session of its own, so that it outlives Nyro.
set -eu

[ -r "${1:-}" ] || { echo "No end time was given." >&2; exit 2; }
end=$(date -u -d "$(cat "$1")" +%s 2>/dev/null) || { echo "The end time '$(cat "$1")' is not a date." >&2; exit 2; }

# A holder still running from an earlier session must not end this one early.
pending="${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/nyro-focus-hold.pid"
if [ -f "$pending" ]; then
    pid=$(cat "$pending")
    grep -qs hold-do-not-disturb "/proc/$pid/cmdline" && kill "$pid" 2>/dev/null || true
    rm -f "$pending"
fi

# The holder writes its process id to $pending once Plasma has granted the request.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
setsid "${NYRO_SHORTCUTS_TOOL:-nyro-shortcuts}" hold-do-not-disturb "$end" "$pending" </dev/null >/dev/null 2>"$errors" &
holder=$!
tries=0
while [ ! -s "$pending" ]; do
    if ! kill -0 "$holder" 2>/dev/null; then
        cat "$errors" >&2
        exit 1
    fi
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { kill "$holder" 2>/dev/null; echo "The notification server did not answer." >&2; exit 1; }
    sleep 0.1
done
