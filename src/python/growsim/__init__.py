"""growsim: the deterministic simulator of two-dimensional growth and division, as a module.

A colony is loaded from a chromosome file (or resumed from a state file), grown cycle by cycle
with the very model of the window and the runner (the same bits on every thread count), read
back as numpy arrays, drawn, and written as the runner's dump and state files::

    import growsim
    colony = growsim.load("examples/plant.chr")
    colony.run(2000, max_bodies=0)
    print(colony.bodies.x, colony.series.to_pandas())
"""

from __future__ import annotations

import numpy as _numpy

from . import _growsim

__all__ = ["Colony", "FileRejected", "Table", "load", "resume"]


class FileRejected(Exception):
    """A chromosome or state file that growsim refuses: the loader's message (Russian, as the
    window shows it) and the line it names (0 where it names none)."""

    def __init__(self, message: str, line: int = 0):
        super().__init__(message)
        self.message = message
        self.line = line


_growsim._set_file_rejected(FileRejected)

# The fates' names, by the code the core gives them.
_FATES = _numpy.array(["alive", "divided", "spent"])


class Table(dict):
    """Columns by name, each a read-only numpy array of one length; also as attributes."""

    def __init__(self, columns):
        super().__init__(columns)
        for array in self.values():
            array.setflags(write=False)

    def __getattr__(self, name):
        try:
            return self[name]
        except KeyError:
            raise AttributeError(name) from None

    @property
    def rows(self) -> int:
        """How many rows each column holds."""
        return len(next(iter(self.values()))) if dict.__len__(self) else 0

    def to_pandas(self):
        """The table as a pandas DataFrame (pandas is needed for this alone)."""
        import pandas

        return pandas.DataFrame({name: array for name, array in self.items()})


class Colony:
    """One colony: its chromosomes, its bodies and their outlines, the census cycle by cycle."""

    def __init__(self, core):
        self._core = core

    # ---- What it is made of ----
    @property
    def chromosomes(self) -> list:
        """Each chromosome in file order: name, colour (r, g, b), threshold, eweight,
        spherical, repeat_limit and its links (dweight, angle, target names)."""
        return self._core.chromosomes

    @property
    def cycle(self) -> int:
        """The cycles run since the seed."""
        return self._core.cycle

    def __len__(self):
        return self._core.body_count

    # ---- Growing ----
    def seed(self, start=None) -> None:
        """Empties the colony and seeds one body of the chromosome `start` (a name, in any
        case, or an index; None: the file's first). load() has seeded the first already."""
        self._core.seed(start)

    def step(self, energy: int = 20) -> bool:
        """One cycle with `energy`; False where no body is active (nothing ran)."""
        return self._core.step(energy)

    def run(self, cycles: int, energy: int = 20, max_bodies: int = 100, max_points: int = 0,
            threads=None, progress=None, every: int = 100) -> str:
        """Up to `cycles` more cycles, as `growsim-cli run` grows them: it stops once the body
        count reaches `max_bodies` or the points `max_points` (0: no limit) or no body is
        active. `threads` sets the threads that grow it (the result is the same for every
        number); `progress(cycle)` is called every `every` cycles. Ctrl+C stops it between
        two cycles, the colony whole. Returns why it stopped: "cycles-done", "body-limit",
        "point-limit" or "nothing-active"."""
        return self._core._run(cycles, energy, max_bodies, max_points, threads, progress, every)

    # ---- As arrays (copies, read-only) ----
    @property
    def bodies(self) -> Table:
        """A column per field, a row per body in list order: id, chromosome (-1: inactive), x,
        y, dir_x, dir_y, energy, active, first_point and point_count (its rows of points)."""
        return Table(self._core._bodies())

    @property
    def points(self) -> Table:
        """Every body's outline points in list order: xy (N, 2), fixed, next (the row of the
        point after it in its ring) and body (the row of its body)."""
        return Table(self._core._points())

    @property
    def series(self) -> Table:
        """The census cycle by cycle: cycle, bodies, active, points, total_eweight,
        active_energy, divisions and the active bodies of each chromosome by its name."""
        return Table(self._core._series())

    @property
    def lineage(self) -> Table:
        """The family tree, a row per body ever made, by id: parent (-1: none), chromosome at
        birth (-1: made inactive), born, ended (-1: it goes on), fate ("alive", "divided",
        "spent"), generation, and its centre at birth x, y (docs/file-format.md, Lineage)."""
        columns = self._core._lineage()
        columns["fate"] = _FATES[columns["fate"]]
        return Table(columns)

    @property
    def turns(self) -> Table:
        """Each ripening into another kind: the body's id, the cycle, and the chromosomes'
        indices from and to (-1: none left, the body was spent)."""
        return Table(self._core._turns())

    # ---- Pictures ----
    def render(self, size=(800, 600), fit=True, wire=False, directions=False,
               background="checkerboard", scale=1.0):
        """The picture as an (H, W, 4) uint8 RGBA array: the very pixels growsim-cli --png
        writes. `background`: "checkerboard", "white" or "transparent"."""
        return self._core._render(tuple(size), fit, scale, wire, directions, background)

    def save_png(self, path, size=(800, 600), fit=True, wire=False, directions=False,
                 background="checkerboard", scale=1.0) -> None:
        """The picture as a PNG file, written whole or not at all."""
        self._core._save_png(str(path), tuple(size), fit, scale, wire, directions, background)

    def save_svg(self, path, size=(800, 600), fit=True, wire=False, directions=False,
                 scale=1.0) -> None:
        """The picture as an SVG file, the positions between pixels kept."""
        self._core._save_svg(str(path), tuple(size), fit, scale, wire, directions)

    # ---- Files ----
    def dump(self) -> str:
        """The runner's JSON dump of the colony as it stands (growsim-cli run --dump)."""
        return self._core.dump()

    def save_state(self, path) -> None:
        """The colony as a state file, which growsim.resume, growsim-cli resume and the
        window go on from."""
        self._core.save_state(str(path))

    def __getstate__(self):
        return {"state": self._core._state()}

    def __setstate__(self, state):
        self._core = _growsim.Colony._from_state(state["state"])

    def __repr__(self):
        return f"<growsim.Colony: {len(self)} bodies after {self.cycle} cycles>"


def load(path, settings=None) -> Colony:
    """The colony of a chromosome file, seeded from its first chromosome. `settings`: a
    settings.ini whose defaults apply, as growsim-cli --settings takes it. Raises
    FileRejected (with the loader's message and line) or OSError."""
    return Colony(_growsim.Colony._load(str(path), None if settings is None else str(settings)))


def resume(path) -> Colony:
    """The colony of a state file, where it stood. Raises FileRejected or OSError."""
    return Colony(_growsim.Colony._resume(str(path)))
