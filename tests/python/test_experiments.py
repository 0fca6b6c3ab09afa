"""Experiments from Python: the batch run as `vorn run` makes it, exceptions, the built-in one."""
import csv
import os
import sqlite3
import subprocess
import sys

import numpy as np
import pytest

import vorn

PROGRAM = os.environ.get("VORN_PROGRAM", "")
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples", "python"))
import builtin_map  # noqa: E402  (the built-in map's cycle written in Python)


def tables(path):
    """Every row of every table, read by Python's own sqlite3; the time of saving, the command
    line and the experiment's identifier (which say where a state came from) left out, and the
    checksums of the tables compared here anyway."""
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    names = [n for (n,) in db.execute("SELECT name FROM sqlite_schema WHERE type = 'table'")]
    rows = {n: db.execute(f'SELECT * FROM "{n}" ORDER BY 1').fetchall() for n in sorted(names)}
    rows["meta"] = [r for r in rows["meta"]
                    if r[0] not in ("saved_at", "command_line", "experiment_id", "checksums")]
    return rows


def perceptron():
    """A perceptron learning OR, written in Python: two inputs and a bias, one output."""
    patterns = np.array([[0, 0, 1], [0, 1, 1], [1, 0, 1], [1, 1, 1]], dtype=np.float32)
    targets = np.array([0, 1, 1, 1], dtype=np.float32)
    net = {}

    def build():
        net["in"] = vorn.make_set("Inputs", 1, 3)
        net["out"] = vorn.make_set("Output", 1, 1)
        vorn.connect_sets(net["in"], net["out"], 0.5, -0.5)
        net["rate"] = vorn.install_parameter("rate", 0.2)

    def run():
        p = vorn.random(4)
        net["in"].outputs = patterns[p]
        vorn.put_weighted_sums(net["out"], "Netinput")
        out = net["out"]
        out.outputs = (out.netinputs > 0).astype(np.float32)
        error = targets[p] - out.outputs.ravel()
        vorn.move_incoming_weights(out, error, net["rate"].value)

    return vorn.experiment(build, run), net


@pytest.mark.skipif(not os.access(PROGRAM, os.X_OK), reason="the program vorn is not built")
def test_the_builtin_experiment_from_python_ends_in_the_state_and_records_of_vorn_run():
    # Each in a folder of its own, the files named alike (the state's meta names the recordings).
    os.mkdir("c")
    subprocess.run([PROGRAM, "run", "--cycles", "10000", "--seed", "11", "--every", "500",
                    "--quiet", "--record", "r.csv=QE,TE,OutputSet:37:Output",
                    "--record", "r.txt=lrate,InputSet:3:Output", "--save", "s.vorn"],
                   check=True, cwd="c")
    os.mkdir("p")
    os.chdir("p")
    status = vorn.run_batch(vorn.builtin, cycles=10000, seed=11, every=500, quiet=True,
                            record={"r.csv": ["QE", "TE", "OutputSet:37:Output"],
                                    "r.txt": ["lrate", "InputSet:3:Output"]},
                            save="s.vorn")
    os.chdir("..")
    assert status == 0
    assert tables("p/s.vorn") == tables("c/s.vorn")
    for name in ("r.csv", "r.txt"):
        assert open(f"p/{name}", "rb").read() == open(f"c/{name}", "rb").read()
    assert len(list(csv.reader(open("p/r.csv")))) == 21


@pytest.mark.skipif(not os.access(PROGRAM, os.X_OK), reason="the program vorn is not built")
def test_a_data_map_from_python_is_the_one_of_vorn_run_map():
    data = os.path.join(os.path.dirname(__file__), "..", "..", "data", "iris.csv")
    os.mkdir("c")
    subprocess.run([PROGRAM, "run", "--map", data, "--rows", "4", "--cols", "5", "--grid", "hex",
                    "--rate", "0.3:0.02", "--steps", "300", "--cycles", "300", "--seed", "9",
                    "--quiet", "--record", "q.csv=QE,TE", "--save", "s.vorn"], check=True, cwd="c")
    os.mkdir("p")
    os.chdir("p")
    exp = vorn.data_map(data, rows=4, cols=5, grid="hex", rate=(0.3, 0.02), steps=300)
    vorn.run_batch(exp, cycles=300, seed=9, quiet=True, record={"q.csv": ["QE", "TE"]},
                   save="s.vorn")
    os.chdir("..")
    assert tables("p/s.vorn") == tables("c/s.vorn")
    assert open("p/q.csv", "rb").read() == open("c/q.csv", "rb").read()
    with pytest.raises(ValueError, match='--grid: "hexagon" is not rect or hex'):
        vorn.data_map(data, grid="hexagon")
    with pytest.raises(ValueError):
        vorn.data_map("no such file.csv")


def test_the_builtin_map_written_in_python_gives_the_state_of_the_cpp_one():
    vorn.run_batch(vorn.builtin, cycles=10000, seed=4, save="c.vorn", quiet=True)
    vorn.run_batch(builtin_map.experiment(), cycles=10000, seed=4, save="p.vorn", quiet=True)
    # The network alike; the C++ experiment declares its patterns, whose labels its state keeps.
    cpp = tables("c.vorn")
    cpp.pop("pattern_labels")
    assert tables("p.vorn") == cpp


def test_a_python_experiment_learns_and_its_parameter_is_set_as_on_the_command_line():
    exp, net = perceptron()
    vorn.run_batch(exp, cycles=400, seed=5, set={"rate": 0.1}, save="or.vorn", quiet=True)
    state = vorn.read_state("or.vorn")
    assert dict(zip(state.parameters["name"], state.parameters["value"])) == {"rate": np.float32(0.1)}
    w = state.weights(to="Output", from_="Inputs")[0]
    answers = [float(np.dot(w, [a, b, 1]) > 0) for a, b in [(0, 0), (0, 1), (1, 0), (1, 1)]]
    assert answers == [0, 1, 1, 1]
    # Objects made by the run's build belong to the run's network, which a new run resets.
    vorn.run_batch(exp, cycles=1, quiet=True)
    assert len(vorn.sets()) == 2


@pytest.mark.parametrize("every", [1, 3])
def test_an_exception_in_run_leaves_every_recording_whole_and_saves_nothing(every):
    count = [0]

    def build():
        vorn.make_set("S", 1, 2)

    def run():
        count[0] += 1
        if count[0] == 8:
            raise ZeroDivisionError("cycle eight")
        vorn.find_set("S").outputs = [[count[0], -count[0] / 3]]

    with pytest.raises(ZeroDivisionError, match="cycle eight"):
        vorn.run_batch(vorn.experiment(build, run), cycles=20, every=every, save="never.vorn",
                       record={"r.csv": ["S:Output"], "r.txt": ["S:0:Output"]}, quiet=True)
    rows = list(csv.reader(open("r.csv")))
    done = [c for c in range(1, 8) if c % every == 0]
    assert rows[0] == ["S:0:Output", "S:1:Output"]
    assert [[np.float32(v) for v in r] for r in rows[1:]] == [[c, np.float32(-c / 3)] for c in done]
    plain = open("r.txt").read()
    assert plain.endswith("\n") and [float(v) for v in plain.split()] == done
    assert not os.path.exists("never.vorn")
    # The run's files are closed: a new run may record to the same names.
    vorn.run_batch(vorn.experiment(build, None), cycles=2, record={"r.csv": ["S:0:Output"]},
                   quiet=True)
    assert len(open("r.csv").readlines()) == 3


def test_patterns_declared_in_python_give_the_map_errors():
    values = np.eye(3, dtype=np.float32)

    def build():
        i = vorn.make_set("In", 1, 3)
        m = vorn.make_set("Map", 1, 3)
        vorn.connect_sets_one_by_one(i, m, 1.0, 1.0)

    def recall(p):
        vorn.find_set("In").outputs = values[p]
        vorn.put_weighted_sums(vorn.find_set("Map"), "Output")

    patterns = vorn.Patterns("In", "Map", values, labels=["a", "b", "c"], recall=recall)
    vorn.run_batch(vorn.experiment(build, None, patterns), cycles=2, record={"e.csv": ["QE", "TE"]},
                   quiet=True)
    # Each pattern wins its own unit with weights equal to it: no quantisation error. Of a
    # winner's equal runners-up the first counts: pattern 2's (unit 0) is no neighbour of unit 2.
    assert list(csv.reader(open("e.csv")))[1:] == [["0", repr(np.float32(1 / 3))]] * 2


def test_bad_batch_options_are_refused():
    with pytest.raises(ValueError, match="either cycles or until"):
        vorn.run_batch(vorn.builtin)
    with pytest.raises(ValueError, match="status 2"):
        vorn.run_batch(vorn.builtin, cycles=1, record={"x.csv": ["NoSuchSet:0:Output"]}, quiet=True)
