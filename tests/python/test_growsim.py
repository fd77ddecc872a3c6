"""The Python module against the runner: the same colonies bit for bit, the arrays the dump
holds, pictures with the runner's pixels, and every bad input an exception, never a crash."""

import json
import os
import pickle
import struct
import subprocess
import sys
import threading
import time
import zlib
import _thread

import pytest

import growsim

SOURCE = os.environ["GROWSIM_SOURCE_DIR"]
CLI = os.environ["GROWSIM_CLI"]
EXAMPLES = os.path.join(SOURCE, "examples")


def runner(*args):
    done = subprocess.run([CLI, *args], capture_output=True, check=True)
    return done.stdout


def png_pixels(data):
    """The RGB or RGBA rows of an 8-bit PNG, unfiltered: a list of bytes per row."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height, kind = 8, b"", 0, 0, 0
    while at < len(data):
        size, tag = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and kind in (2, 6)
        elif tag == b"IDAT":
            idat += body
        at += 12 + size
    channels = 3 if kind == 2 else 4
    raw, stride, rows, prior = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        f, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up, corner = prior[i], prior[i - channels] if i >= channels else 0
            if f == 1:
                row[i] = (row[i] + left) & 255
            elif f == 2:
                row[i] = (row[i] + up) & 255
            elif f == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif f == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(row))
        prior = row
    return width, height, channels, rows


@pytest.mark.parametrize("name,cycles", [("plant.chr", 600), ("colony.chr", 300),
                                         ("population.chr", 400)])
@pytest.mark.parametrize("threads", [1, 3])
def test_the_same_colony_as_the_runner(name, cycles, threads):
    path = os.path.join(EXAMPLES, name)
    colony = growsim.load(path)
    assert colony.run(cycles, max_bodies=0, threads=threads) in ("cycles-done", "nothing-active")
    dump = runner("run", path, "--cycles", str(cycles), "--max-bodies", "0", "--threads",
                  str(threads), "--dump", "-")
    assert colony.dump().encode() == dump


def test_the_arrays_are_what_the_dump_holds():
    colony = growsim.load(os.path.join(EXAMPLES, "plant.chr"))
    colony.run(500, max_bodies=0)
    dump = json.loads(colony.dump())
    bodies, points = colony.bodies, colony.points
    assert bodies.rows == len(dump["bodies"]) == len(colony)
    assert points.xy.shape == (sum(len(b["points"]) for b in dump["bodies"]), 2)
    for row, body in enumerate(dump["bodies"]):
        assert bodies.x[row] == body["x"] and bodies.energy[row] == body["energy"]
        assert bodies.active[row] == (body["chromosome"] is not None)
        first, count = bodies.first_point[row], bodies.point_count[row]
        assert count == len(body["points"])
        assert [list(p) for p in points.xy[first:first + count]] == [p[:2] for p in body["points"]]
    # The rings close: following next from a body's first point visits each of its points once.
    first, count = bodies.first_point[3], bodies.point_count[3]
    seen, at = set(), first
    for _ in range(count):
        seen.add(int(at))
        at = points.next[at]
    assert at == first and seen == set(range(first, first + count))
    with pytest.raises(ValueError):
        bodies.x[0] = 1.0  # read-only
    series = colony.series
    assert list(series.cycle) == list(range(0, 501))
    assert series.bodies[-1] == len(colony)
    # A copy outlives its colony.
    xs = colony.bodies.x
    del colony
    assert xs.shape[0] > 1


def test_pictures_are_the_runners():
    path = os.path.join(EXAMPLES, "plant.chr")
    colony = growsim.load(path)
    colony.run(400)
    png = os.path.join(os.environ["TMPDIR_GROWSIM"], "py.png")
    colony.save_png(png, size=(321, 203))
    runner("run", path, "--cycles", "400", "--png", png + ".cli", "--size", "321x203", "--fit")
    with open(png, "rb") as a, open(png + ".cli", "rb") as b:
        data = b.read()
        assert a.read() == data
    width, height, channels, rows = png_pixels(data)
    pixels = colony.render(size=(321, 203))
    assert pixels.shape == (203, 321, 4) and (width, height, channels) == (321, 203, 3)
    for y in (0, 50, 101, 202):
        assert pixels[y, :, :3].tobytes() == rows[y]
    assert (pixels[:, :, 3] == 255).all()
    clear = colony.render(size=(64, 48), background="transparent")
    assert clear[0, 0, 3] == 0  # no body in the corner
    colony.save_svg(png + ".svg")
    assert open(png + ".svg", encoding="utf-8").read().startswith("<?xml")


def test_bad_input_is_an_exception(tmp_path):
    with pytest.raises(OSError, match="Не удалось прочитать файл"):
        growsim.load(tmp_path / "none.chr")
    bad = tmp_path / "bad.chr"
    bad.write_text("PART A {\nTHRESHOLD q\n}\n")
    with pytest.raises(growsim.FileRejected) as rejected:
        growsim.load(bad)
    assert rejected.value.line == 2 and "THRESHOLD" in str(rejected.value)
    colony = growsim.load(os.path.join(EXAMPLES, "plant.chr"))
    with pytest.raises(ValueError, match="no chromosome named Root"):
        colony.seed("Root")
    with pytest.raises(ValueError):
        colony.run(10, energy=-5)
    with pytest.raises(ValueError):
        colony.step(0)
    state = tmp_path / "s.gstate"
    colony.run(50)
    colony.save_state(state)
    cut = tmp_path / "cut.gstate"
    cut.write_bytes(state.read_bytes()[:-40])
    with pytest.raises(growsim.FileRejected, match="обрезан"):
        growsim.resume(cut)
    assert colony.cycle == 50  # still whole
    # A file that cannot be written: OSError with the writer's reason, for states and pictures.
    for save in (colony.save_state, colony.save_png):
        with pytest.raises(FileNotFoundError):
            save(tmp_path / "no" / "such" / "folder" / "file")


def test_states_and_pickles_go_on_to_the_same_end(tmp_path):
    path = os.path.join(EXAMPLES, "population.chr")
    colony = growsim.load(path)
    colony.run(200, max_bodies=0)
    colony.save_state(tmp_path / "at200.gstate")
    copy = pickle.loads(pickle.dumps(colony))
    resumed = growsim.resume(tmp_path / "at200.gstate")
    for c in (colony, copy, resumed):
        c.run(200, max_bodies=0)
    assert copy.dump() == colony.dump() == resumed.dump()
    # The runner goes on from the state the module wrote.
    out = runner("resume", str(tmp_path / "at200.gstate"), "--cycles", "400", "--dump", "-")
    assert out == colony.dump().encode()


def test_the_gil_is_free_while_it_grows_and_ctrl_c_stops_it():
    colony = growsim.load(os.path.join(EXAMPLES, "population.chr"))
    colony.run(600, energy=200, max_bodies=0)
    # Another thread ticks while the colony grows (a run of a few tenths of a second).
    ticks, going = [], threading.Event()
    def tick():
        going.set()
        while len(ticks) < 1000:
            ticks.append(time.sleep(0.001))
    ticker = threading.Thread(target=tick)
    ticker.start()
    going.wait()
    before = len(ticks)
    started = time.monotonic()
    colony.run(600, energy=2000, max_bodies=0)
    took, during = time.monotonic() - started, len(ticks) - before
    ticks.extend([None] * 1000)
    ticker.join()
    assert took > 0.05 and during >= 10, (took, during)
    # Ctrl+C while a long run goes on: it stops between two cycles, the colony whole.
    timer = threading.Timer(0.3, _thread.interrupt_main)
    timer.start()
    started = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        colony.run(10_000_000, energy=200, max_bodies=0)
    assert time.monotonic() - started < 5
    reached = colony.cycle
    assert 1200 < reached < 10_001_200
    assert json.loads(colony.dump())["cycle"] == reached
    # progress is told every 100th cycle on the way, wherever the run starts.
    calls = []
    colony.run(300, energy=200, max_bodies=0, progress=calls.append, every=100)
    assert calls == [c for c in range(reached + 1, reached + 301) if c % 100 == 0]


def test_a_colony_at_its_limit_stays_there():
    colony = growsim.load(os.path.join(EXAMPLES, "population.chr"))
    assert colony.run(10_000, energy=500, max_bodies=50) == "body-limit"
    at, bodies = colony.cycle, len(colony)
    assert colony.run(10_000, energy=500, max_bodies=50) == "body-limit"
    assert (colony.cycle, len(colony)) == (at, bodies)
    assert colony.run(5, energy=500, max_bodies=0) == "cycles-done"
    assert colony.cycle == at + 5


def test_the_series_to_pandas():
    pandas = pytest.importorskip("pandas")
    colony = growsim.load(os.path.join(EXAMPLES, "plant.chr"))
    colony.run(100)
    frame = colony.series.to_pandas()
    assert isinstance(frame, pandas.DataFrame) and len(frame) == 101


def test_the_documents_example_runs():
    done = subprocess.run([sys.executable, os.path.join(SOURCE, "docs", "python-example.py"),
                           os.path.join(EXAMPLES, "plant.chr")],
                          capture_output=True, text=True, cwd=os.environ["TMPDIR_GROWSIM"])
    assert done.returncode == 0, done.stderr
    assert "bodies after 1500 cycles" in done.stdout


def test_the_family_tree_is_the_runners(tmp_path):
    path = os.path.join(EXAMPLES, "plant.chr")
    colony = growsim.load(path)
    colony.run(800, max_bodies=0)
    table = tmp_path / "tree.csv"
    runner("run", path, "--cycles", "800", "--max-bodies", "0", "--lineage", str(table))
    rows = [line.split(",") for line in table.read_text().splitlines()[1:]]
    tree = colony.lineage
    assert tree.rows == len(rows) > 10
    names = [c["name"] for c in colony.chromosomes]
    for i, row in enumerate(rows):
        assert int(row[0]) == tree.id[i]
        assert (int(row[1]) if row[1] else -1) == tree.parent[i]
        assert (names.index(row[2]) if row[2] else -1) == tree.chromosome[i]
        assert int(row[3]) == tree.born[i] and (int(row[4]) if row[4] else -1) == tree.ended[i]
        assert row[5] == tree.fate[i] and int(row[6]) == tree.generation[i]
    undivided = int((tree.fate != "divided").sum())
    assert undivided == len(colony)
    # The same bodies (a body that stops or turns moves to the list's end, keeping its id).
    assert sorted(colony.bodies.id) == sorted(int(i) for i in tree.id[tree.fate != "divided"])
