#!/usr/bin/env python3
"""One case of scripts/bench-idle and scripts/bench-idle-wayland.

    idle-sample.py NAME WINDOWS SECONDS FLOOR NYRO FLOOR_SERVER NYRO_SERVER

Samples the floor program, Nyro and the display server of each (X server or compositor) over the same
windows of time and prints one line: the medians of each program's share of one core and their ratio,
both resident sizes, each server's share and their ratio, and the wake-ups a second of each program's
main thread and of all its threads together.

CPU time is read from the kernel's per-process clocks (nanoseconds, all threads, living or gone), not from
/proc ticks, which are too coarse for a tenth of a per cent. A wake-up is a time a thread went to sleep of
its own accord (voluntary_ctxt_switches): each sleep ends in one wake-up.
"""
import ctypes
import os
import statistics
import sys
import time

libc = ctypes.CDLL("libc.so.6", use_errno=True)


class Timespec(ctypes.Structure):
    _fields_ = [("sec", ctypes.c_long), ("nsec", ctypes.c_long)]


def cpu(pid):
    clock = ctypes.c_int()
    if libc.clock_getcpuclockid(pid, ctypes.byref(clock)) != 0:
        raise SystemExit(f"process {pid} is gone")
    t = Timespec()
    libc.clock_gettime(clock, ctypes.byref(t))
    return t.sec + t.nsec / 1e9


def rss(pid):
    with open(f"/proc/{pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS"))


def sleeps(pid, tid):
    try:
        with open(f"/proc/{pid}/task/{tid}/status") as f:
            return next(int(line.split()[1]) for line in f if line.startswith("voluntary_ctxt_switches"))
    except (FileNotFoundError, ProcessLookupError):
        return 0


# By thread: a thread that ends within a window counts for nothing there rather than subtracting.
def wakes(pid):
    return {int(tid): sleeps(pid, tid) for tid in os.listdir(f"/proc/{pid}/task")}


def wake_rates(before, after, pid, span):
    main = (after.get(pid, 0) - before.get(pid, 0)) / span
    every = sum(n - before.get(tid, 0) for tid, n in after.items()) / span
    return main, every


def main():
    name, windows, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    floor, nyro, floor_server, nyro_server = (int(p) for p in sys.argv[4:8])
    pids = (floor, nyro, floor_server, nyro_server)
    rows = []
    for _ in range(windows):
        before = [cpu(p) for p in pids]
        wb = [wakes(floor), wakes(nyro)]
        t0 = time.monotonic()
        time.sleep(seconds)
        after = [cpu(p) for p in pids]
        wa = [wakes(floor), wakes(nyro)]
        t1 = time.monotonic()
        row = [(b - a) / (t1 - t0) * 100 for a, b in zip(before, after)]
        row += [*wake_rates(wb[0], wa[0], floor, t1 - t0), *wake_rates(wb[1], wa[1], nyro, t1 - t0)]
        rows.append(row)

    def med(i):
        return statistics.median(r[i] for r in rows)

    def ratio(a, b):
        return statistics.median(r[b] / r[a] for r in rows if r[a] > 0)

    print(f"{name:<18} {med(0):7.3f} {med(1):7.3f} {ratio(0, 1):6.2f}x {rss(floor):9d} {rss(nyro):9d} "
          f"{med(2):7.3f} {med(3):7.3f} {ratio(2, 3):6.2f}x {med(4):6.1f} {med(5):6.1f} {med(6):6.1f} {med(7):6.1f}")


if __name__ == "__main__":
    main()
