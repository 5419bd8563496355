#!/usr/bin/env python3
"""Where a scripted route takes the player's car, for re-driving routes after a handling change.

  tools/route_probe.py track ROUTE [--every S] [--until T] [-- VELMAR ARGS...]
      the car every S seconds of the route: position, heading, tilt, speed, and the
      run's info log lines up to then
  tools/route_probe.py sweep ROUTE --key KEY --at=A1,A2,.. --hold H1,H2,.. --seconds T
                         [-- VELMAR ARGS...]
      every press of KEY moved by each offset in --at (seconds, may be negative) and held
      for each time in --hold; one table cell per pair: the info log lines' times and the
      car's final x, z. A route keeps working where its cell's neighbours agree with it.

Each sample is a separate headless run (the virtual clock makes them exact), run in
parallel. ROUTE is an --input script; VELMAR ARGS pick the scene and state, e.g.
  tools/route_probe.py track tests/freemode_play/inputs/level1_wreck.input --until 30 \
      -- --scene FreeMode --set freeModeLvl=1
The program is build/src/velmar, or $VELMAR.
"""
import argparse
import concurrent.futures as futures
import json
import math
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VELMAR = os.environ.get("VELMAR", os.path.join(ROOT, "build", "src", "velmar"))


def find(node, path):
    """The object at `path` in a --dump-tree object, or None."""
    for child in node.get("objects", node.get("children", [])):
        p = child.get("path", "")
        if p == path:
            return child
        if path.startswith(p + "/"):
            return find(child, path)
    return None


def play(route_text, seconds, args):
    """One headless run: (info log lines as (t, text), the player's car object or None)."""
    with tempfile.TemporaryDirectory() as scratch:
        route = os.path.join(scratch, "route.input")
        with open(route, "w") as f:
            f.write(route_text)
        out = subprocess.run(
            [VELMAR, "--headless", "--input", route, "--seconds", str(seconds), "--trace",
             "--dump-tree", "--data-dir", os.path.join(scratch, "data"), *args],
            capture_output=True, text=True).stdout
    logs, car = [], None
    for line in out.splitlines():
        try:
            event = json.loads(line)
        except ValueError:
            continue
        if event.get("ev") == "log" and event.get("level") == "info":
            logs.append((event["t"], event["text"]))
        elif "objects" in event:
            cars = find(event, "Cars") or {}
            car = next((c for c in cars.get("children", []) if c["activeSelf"]), None)
    return logs, car


def track(route_text, every, until, args, jobs):
    times = [round(every * i, 3) for i in range(1, int(until / every + 1e-9) + 1)]
    with futures.ThreadPoolExecutor(jobs) as pool:
        runs = list(pool.map(lambda t: play(route_text, t, args), times))
    before, seen = None, 0
    for t, (logs, car) in zip(times, runs):
        for lt, text in logs[seen:]:
            print(f"        {lt:8.2f}  {text}")
        seen = len(logs)
        if not car:
            print(f"{t:7.2f}  no car in play")
            before = None
            continue
        x, y, z = car["position"]
        pitch, yaw, roll = car["rotation"]
        tilt = max(abs((a + 180) % 360 - 180) for a in (pitch, roll))
        speed = math.dist(before[1], car["position"]) / (t - before[0]) * 3.6 if before else 0
        print(f"{t:7.2f}  {car['name']:8} x={x:8.2f} y={y:6.2f} z={z:8.2f}  heading={yaw:6.1f}"
              f"  tilt={tilt:5.1f}  {speed:6.1f} km/h")
        before = (t, car["position"])


def moved(route_text, key, shift, hold):
    """The route with every press of `key` `shift` seconds later and held for `hold`."""
    lines, pressed = [], 0.0
    for line in route_text.splitlines():
        if f'"key": "{key}"' in line:
            t = float(re.search(r'"t": *([0-9.]+)', line).group(1))
            if re.search(r'"down": *true', line):
                pressed = t + shift
                t = pressed
            else:
                t = pressed + hold
            line = re.sub(r'"t": *[0-9.]+', f'"t": {t:.2f}', line, count=1)
        lines.append(line)
    return "\n".join(lines) + "\n"


def sweep(route_text, key, shifts, holds, seconds, args, jobs):
    pairs = [(a, h) for h in holds for a in shifts]
    with futures.ThreadPoolExecutor(jobs) as pool:
        runs = list(pool.map(lambda p: play(moved(route_text, key, *p), seconds, args), pairs))
    cells = {}
    for (a, h), (logs, car) in zip(pairs, runs):
        events = "/".join(f"{t:.0f}" for t, _ in logs) or "-"
        place = f"{car['position'][0]:.0f},{car['position'][2]:.0f}" if car else "no car"
        cells[(a, h)] = f"{events} @{place}"
    width = max(len(c) for c in cells.values()) + 1
    print(f"hold\\at {''.join(f'{a:>{width}}' for a in shifts)}")
    for h in holds:
        print(f"{h:7} {''.join(f'{cells[(a, h)]:>{width}}' for a in shifts)}")


def numbers(text):
    return [float(v) for v in text.split(",")]


def main():
    argv = sys.argv[1:]
    velmar_args = argv[argv.index("--") + 1:] if "--" in argv else []
    argv = argv[:argv.index("--")] if "--" in argv else argv
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["track", "sweep"])
    parser.add_argument("route")
    parser.add_argument("--every", type=float, default=0.5)
    parser.add_argument("--until", type=float, default=30)
    parser.add_argument("--key")
    parser.add_argument("--at", type=numbers, default=[0.0])
    parser.add_argument("--hold", type=numbers)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--jobs", type=int, default=4)
    options = parser.parse_args(argv)
    with open(options.route) as f:
        route_text = f.read()
    if options.mode == "track":
        track(route_text, options.every, options.until, velmar_args, options.jobs)
    else:
        if not options.key or not options.hold:
            parser.error("sweep needs --key and --hold")
        sweep(route_text, options.key, options.at, options.hold, options.seconds, velmar_args,
              options.jobs)


if __name__ == "__main__":
    main()
