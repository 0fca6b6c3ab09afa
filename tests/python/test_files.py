"""State files and recordings without a live network, and the pictures a notebook shows."""
import csv
import os
import sqlite3
import subprocess
import sys

import numpy as np
import pytest

import vorn


def small_network():
    a = vorn.make_named_set("In", "left right up", 1, 3)
    b = vorn.make_set("Out", 2, 2)
    vorn.connect_sets(a, b, 1.0, -1.0)
    vorn.connect_units(a[0], b[3], 0.75, 0.75)  # a second link between the same units
    vorn.install_parameter("rate", 0.125)
    a.outputs = [[0.5, -0.25, 1.0]]
    b.free2 = [[1, 2], [3, 4]]
    return a, b


def test_read_state_agrees_with_pythons_own_sqlite3():
    a, b = small_network()
    vorn.save_state("n.vorn")
    state = vorn.read_state("n.vorn")
    db = sqlite3.connect("file:n.vorn?mode=ro", uri=True)
    for table in ("sets", "units", "links", "parameters"):
        frame = getattr(state, table)
        rows = db.execute(f"SELECT * FROM {table} ORDER BY 1, 2").fetchall()
        assert list(frame.columns) == [c[1] for c in db.execute(f"PRAGMA table_info({table})")]
        assert [tuple(r) for r in frame.itertuples(index=False)] == pytest.approx(rows)
    assert state.meta == dict(db.execute("SELECT key, value FROM meta"))
    assert state.units["output"].dtype == np.float32 and state.pattern_labels is None
    w = state.weights(to="Out", from_="In")
    assert w.dtype == np.float32 and (w == vorn.weights(b, a)).all() and w[3, 0] == 0.75
    assert (state.outputs("In") == a.outputs).all()


def test_without_pandas_the_tables_are_structured_arrays():
    small_network()
    vorn.save_state("n.vorn")
    script = ("import sys; sys.modules['pandas'] = None\n"
              "import vorn\n"
              "s = vorn.read_state('n.vorn')\n"
              "print(type(s.units).__name__, s.units.dtype.names, s.units['name'][:3].tolist(),"
              " s.links['weight'].dtype, len(s.links))\n")
    env = dict(os.environ, PYTHONPATH=os.path.dirname(vorn.__file__))
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         check=True, env=env)
    assert out.stdout.split("\n")[0] == ("ndarray ('set_slot', 'idx', 'name', 'output', 'netinput',"
                                         " 'free1', 'free2', 'free3') ['left', 'right', 'up'] float32 13")


@pytest.mark.parametrize("make,reason", [
    (lambda p: open(p, "w").close(), "empty"),
    (lambda p: open(p, "w").write("not a database at all, just text " * 100), "not a database"),
    (lambda p: os.mkfifo(p), "not a plain file"),
    (lambda p: sqlite3.connect(p).executescript(
        "CREATE TABLE meta(key, value); CREATE TABLE sets(a); CREATE TABLE units(a);"
        "CREATE TABLE parameters(a); CREATE TABLE real_links(a);"
        "CREATE VIEW links AS SELECT * FROM real_links;"), "no table links"),
])
def test_a_file_that_is_no_state_is_refused_without_waiting_or_running_its_schema(make, reason):
    make("x.vorn")
    with pytest.raises(ValueError, match=reason):
        vorn.read_state("x.vorn")


def test_read_recording_reads_csv_and_the_plain_format():
    vorn.run_batch(vorn.builtin, cycles=6, seed=2, quiet=True,
                   record={"r.csv": ["lrate", "OutputSet:0:Output"], "r.txt": ["lrate", "QE"]})
    frame = vorn.read_recording("r.csv")
    rows = list(csv.reader(open("r.csv")))
    assert list(frame.columns) == rows[0]
    assert frame.to_numpy().tolist() == [[np.float32(v) for v in r] for r in rows[1:]]
    plain = vorn.read_recording("r.txt")
    assert list(plain.columns) == ["v0", "v1"] and len(plain) == 6
    assert (plain["v0"] == np.float32(0.05)).all()
    open("bad.txt", "w").write("1 2\n3\n")
    with pytest.raises(ValueError, match="record 2 has 1 values, not 2"):
        vorn.read_recording("bad.txt")


def pixel(png, x, y):
    """A pixel of a PNG as ImageMagick reads it."""
    open("p.png", "wb").write(png)
    return subprocess.run(["convert", "p.png", "-format", f"%[pixel:p{{{x},{y}}}]", "info:"],
                          capture_output=True, text=True, check=True).stdout


def size(png):
    open("p.png", "wb").write(png)
    return subprocess.run(["identify", "-format", "%w %h", "p.png"], capture_output=True,
                          text=True, check=True).stdout


def test_pictures_of_a_set_its_weights_and_a_states_map_are_pngs_of_the_windows():
    a, b = small_network()
    b.outputs = [[1, -1], [0, 0.5]]
    picture = b._repr_png_()
    # The set window's grid, cells of 15 pixels: a full red square, a full blue one, none for 0
    # (the grey background) and a small red one for 0.5.
    assert size(picture) == "60 57"
    assert [pixel(picture, x, y) for x, y in [(10, 10), (24, 10), (10, 24), (24, 24), (20, 24)]] == [
        "srgb(255,0,0)", "srgb(0,0,255)", "srgb(192,192,192)", "srgb(255,0,0)", "srgb(192,192,192)"]
    vorn.save_state("n.vorn")
    assert vorn.read_state("n.vorn")._repr_png_() == picture
    weights = vorn.weights_from(b, a)
    assert (np.asarray(weights) == vorn.weights(b, a)).all()
    assert size(weights._repr_png_()).split()[0] == str(4 + 2 * (int(size(a._repr_png_()).split()[0]) + 4))
