#!/usr/bin/env python3
"""Reads a ZEMBRIN_TRACE timeline (and optionally what the window received, from
desktop_bench --trace) and says where late gesture steps came from.

    tools/trace-report.py DIR/scroll.trace [DIR/scroll.recv]
"""
import sys
from collections import defaultdict

QT_TYPES = {1: "timer", 12: "paint", 43: "queued call", 50: "socket", 77: "update request", 68: "child",
            15: "move", 14: "resize", 17: "show", 18: "hide", 24: "activate", 74: "polish"}


def pct(values, p):
    if not values:
        return 0.0
    values = sorted(values)
    return values[min(len(values) - 1, max(0, int(-(-len(values) * p // 100)) - 1))]


def load(path):
    marks = []
    for line in open(path):
        at, rest = line.split(" ", 1)
        what, a, b = rest.rsplit(" ", 2)
        marks.append((int(at), what, int(a), int(b)))
    marks.sort(key=lambda m: m[0])
    return marks


def main():
    marks = load(sys.argv[1])
    for at, what, a, b in marks:
        if what == "input-thread":
            names = ["real-time", "real-time (rtkit)", "short slices", "ordinary"]
            print(f"input thread priority: {names[a] if 0 <= a < len(names) else a}")
    waits = [(a / 1e6, b) for at, what, a, b in marks if what in ("lock-wait", "lock wait")]
    for thread, label in ((1, "input"), (0, "GUI")):
        mine = [w for w, t in waits if t == thread]
        if mine:
            print(f"{label} thread waited for the logic lock {len(mine)} times over 20 µs: p99 {pct(mine, 99):.3f} ms, "
                  f"max {max(mine):.3f}")
    qt = []
    outer = 0
    for at, what, a, b in marks:  # outermost events only: a paint inside an update request counts once
        if what in ("wake", "run", "done", "post", "key", "xevent", "query", "lock-wait", "lock wait",
                                                            "input-thread", "input thread") or at + b <= outer:
            continue
        qt.append((at, at + b, what, a))
        outer = at + b
    # Gesture steps: a run whose action posted something (a wheel click or a drag move).
    steps = []  # (due, started, posted, kind)
    current = None
    for at, what, a, b in marks:
        if what == "run":
            current = [a, at, None, None]
        elif what == "post" and current is not None and current[2] is None:
            current[2], current[3] = at, a
        elif what == "done" and current is not None:
            if current[2] is not None:
                steps.append(tuple(current))
            current = None
    wheel = [s for s in steps if s[3] in (104, 105)]
    other = [s for s in steps if s[3] in (200, 6, 1, 2)]
    for name, chosen in (("wheel click", wheel), ("drag move, press, release or warp", other)):
        if not chosen:
            continue
        late = [(s[1] - s[0]) / 1e6 for s in chosen]
        posted = [(s[2] - s[0]) / 1e6 for s in chosen]
        print(f"{name} steps: {len(chosen)}; run after due: median {pct(late, 50):.3f} ms, p99 {pct(late, 99):.3f}, "
              f"max {max(late):.3f}; posted after due: median {pct(posted, 50):.3f}, p99 {pct(posted, 99):.3f}, "
              f"max {max(posted):.3f}")
        # What Qt dispatched while a step waited (due → run), summed by receiver and event; the marks
        # do not say on which thread, so the input thread's own events count here too.
        blame = defaultdict(float)
        waiting = 0.0
        for due, started, _, _ in chosen:
            if started - due < 300_000:
                continue
            waiting += (started - due) / 1e6
            for begin, end, what, kind in qt:
                overlap = min(end, started) - max(begin, due)
                if overlap > 0 and end - begin < 1e9:
                    blame[f"{what} {QT_TYPES.get(kind, kind)}"] += overlap / 1e6
        if waiting:
            covered = sum(blame.values())
            print(f"  steps later than 0.3 ms waited {waiting:.1f} ms in all; Qt meanwhile dispatched, on "
                  f"either thread (the rest, {waiting - covered:.1f} ms, neither thread was in an event):")
            for what, ms in sorted(blame.items(), key=lambda kv: -kv[1])[:8]:
                print(f"    {ms:8.2f} ms  {what}")
    # Keys: arrival to the first post.
    keys = [m for m in marks if m[1] == "key"]
    firsts = []
    for k in keys:
        post = next((m for m in marks if m[1] == "post" and m[0] >= k[0]), None)
        if post and post[0] - k[0] < 50_000_000:  # not a long press
            firsts.append((post[0] - k[0]) / 1e6)
    if firsts:
        print(f"key read → first post: median {pct(firsts, 50):.3f} ms, p99 {pct(firsts, 99):.3f}, max {max(firsts):.3f}")
    # Wake-ups of the loop against the due time it was armed for.
    wakes = [(at - a) / 1e6 for at, what, a, b in marks if what == "wake" and at >= a]
    if wakes:
        print(f"timer wake-ups after their due time: median {pct(wakes, 50):.3f} ms, p99 {pct(wakes, 99):.3f}, "
              f"max {max(wakes):.3f} ({len(wakes)})")
    # Painting: how long each paint-carrying event took.
    paints = [(end - begin) / 1e6 for begin, end, what, kind in qt if kind in (12, 77)]
    if paints:
        print(f"paint and update-request events: {len(paints)}, median {pct(paints, 50):.3f} ms, "
              f"p99 {pct(paints, 99):.3f}, max {max(paints):.3f}")
    if len(sys.argv) > 2:
        received(sys.argv[2], marks, steps)


def received(path, marks, steps):
    """Zembrin's post → the window's receipt, for wheel clicks (button 5 presses) and drag moves; and,
    for each uneven step the window saw, whose share it was: Zembrin posting off its timeline, or the
    way from the post to the window (the X server, the recording client, the machine)."""
    posts = [m[0] for m in marks if m[1] == "post" and m[2] in (105, 6, 1)]
    recv = []
    for line in open(path):
        f = line.split()
        if f[0] == "recv" and ((f[1] == "4" and f[2] in ("5", "1")) or f[1] == "6"):
            recv.append(int(f[3]))
    recv.sort()
    delays = []
    j = 0
    for p in posts:
        while j < len(recv) and recv[j] < p:
            j += 1
        if j < len(recv) and recv[j] - p < 5_000_000:
            delays.append((recv[j] - p) / 1e6)
    if delays:
        print(f"post → the window has it: median {pct(delays, 50):.3f} ms, p99 {pct(delays, 99):.3f}, "
              f"max {max(delays):.3f} ({len(delays)})")
    # Each posting step with what the window received from it: (due, posted, received).
    timeline = []
    j = 0
    for due, _, posted, kind in steps:
        if kind not in (105, 6, 200):  # a wheel click; a drag move (a motion, or a warp first)
            continue
        while j < len(recv) and recv[j] < posted:
            j += 1
        if j < len(recv) and recv[j] - posted < 20_000_000:
            timeline.append((due, posted, recv[j]))
    own = way = 0.0
    uneven = 0
    for (due0, post0, recv0), (due1, post1, recv1) in zip(timeline, timeline[1:]):
        if not 14_000_000 <= due1 - due0 <= 16_000_000:
            continue  # not two steps of one swipe
        deviation = abs((recv1 - recv0) - 15_000_000) / 1e6
        if deviation <= 0.5:
            continue
        uneven += 1
        posting = ((post1 - due1) - (post0 - due0)) / 1e6
        transit = ((recv1 - post1) - (recv0 - post0)) / 1e6
        own += abs(posting)
        way += abs(transit)
    if uneven:
        print(f"steps the window saw over 0.5 ms off 15 ms: {uneven}; their unevenness came {own:.1f} ms from "
              f"when Zembrin posted, {way:.1f} ms from the way to the window")


main()
