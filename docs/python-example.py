"""A walk through growsim in Python: load, run, the bodies as arrays, a sweep over energies,
and pictures. Runs with numpy alone; pandas and matplotlib add the table and the figures.

    PYTHONPATH=build/python python3 docs/python-example.py examples/plant.chr
"""

import sys

import numpy

import growsim

path = sys.argv[1] if len(sys.argv) > 1 else "examples/plant.chr"

# Load and run: the same colony, bit for bit, as growsim-cli run makes.
colony = growsim.load(path)
print([c["name"] for c in colony.chromosomes])
why = colony.run(1500, max_bodies=0)
print(f"{len(colony)} bodies after {colony.cycle} cycles ({why})")

# The bodies as numpy columns; each body's outline as rows of the points.
bodies, points = colony.bodies, colony.points
active = bodies.active
print("active bodies:", int(active.sum()), "mean energy:", float(bodies.energy[active].mean()))
first, count = bodies.first_point[0], bodies.point_count[0]
outline = points.xy[first:first + count]
print("the first body's outline:", outline.shape)

# A sweep over energies, in a loop: one row per run.
rows = []
for energy in (10, 20, 40, 80):
    c = growsim.load(path)
    c.run(1000, energy=energy, max_bodies=0)
    rows.append({"energy": energy, "bodies": len(c), "active": int(c.bodies.active.sum())})
try:
    import pandas

    print(pandas.DataFrame(rows))
except ImportError:
    for row in rows:
        print(row)

# Pictures: the runner's pixels as an array, and files.
pixels = colony.render(size=(400, 300))
print("picture:", pixels.shape, pixels.dtype, "distinct colours:",
      len(numpy.unique(pixels.reshape(-1, 4), axis=0)))
try:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.collections import PolyCollection

    figure, (left, right) = plt.subplots(1, 2, figsize=(10, 4))
    shapes = [points.xy[f:f + n] for f, n in zip(bodies.first_point, bodies.point_count)]
    colours = [numpy.array(colony.chromosomes[k]["colour"]) / 255 if k >= 0 else (0.5, 0.5, 0.5)
               for k in bodies.chromosome]
    left.add_collection(PolyCollection(shapes, facecolors=colours, edgecolors="black"))
    left.autoscale()
    left.set_aspect("equal")
    right.imshow(pixels)
    figure.savefig("colony.png")
except ImportError:
    pass
