"""What the Python module's arrays cost: the population of examples/population.chr grown to
10^5 and 10^6 bodies (a tenth of a unit of energy per body a cycle, as bench_model grows it),
then the time to take the bodies, the points and the series, against one cycle's.

    PYTHONPATH=build/python python3 bench/bench_python.py [BODIES ...]
"""

import os
import sys
import time

import growsim

here = os.path.dirname(os.path.abspath(__file__))
path = os.path.join(here, "..", "examples", "population.chr")
sizes = [int(a) for a in sys.argv[1:]] or [100_000, 1_000_000]
for size in sizes:
    colony = growsim.load(path)
    energy = max(1, size // 10)
    while len(colony) < size:
        colony.run(100, energy=energy, max_bodies=size)
    start = time.perf_counter()
    colony.step(energy)
    cycle = time.perf_counter() - start
    timings = {}
    for name in ("bodies", "points", "series"):
        best = float("inf")
        for _ in range(3):  # the least of three: the first also imports numpy's array code
            start = time.perf_counter()
            table = getattr(colony, name)
            best = min(best, time.perf_counter() - start)
            del table
        timings[name] = best
    points = colony.points.xy.shape[0]
    print(f"{len(colony)} bodies, {points} points: one cycle {cycle * 1e3:.1f} ms; " +
          ", ".join(f"{k} {v * 1e3:.1f} ms ({v / cycle:.2f} cycles)" for k, v in timings.items()))
