#!/usr/bin/env python3
"""Reads what `vorn run` leaves, as a reader outside VORN does.

  run_check.py csv FILE          the header, then each row's numbers as float32 bits in hex
  run_check.py count STATE       the state's count of all cycles (meta all_cycles)
  run_check.py meta STATE KEY... each key's value in the state's meta table, a line each
  run_check.py provenance CSV STATE  what a run's CSV (its .json, read by json) and state (its meta
                                 keys with their SQLite types, its pattern labels) say of where
                                 they came from, a line each
  run_check.py whole FILE...     each file's count of rows, exit 1 unless every row is whole:
                                 a CSV file (.csv) read by csv, its rows as wide as its header,
                                 a value file read line by line, all its lines as wide as the
                                 first; every field a number, every file ending in a line end
  run_check.py same STATE STATE  exit 0 when both hold the same network, counters and generator
                                 (every table; of the meta table all but the time of saving,
                                 the command line and the paths of the run's files)
"""
import csv
import fcntl
import sqlite3
import struct
import sys


def float_bits(text):
    return "%08x" % struct.unpack("<I", struct.pack("<f", float(text)))[0]


def dump_csv(path):
    with open(path, newline="") as f:
        rows = csv.reader(f)
        print(",".join(next(rows)))
        for row in rows:
            print(" ".join(float_bits(x) for x in row))


def whole_rows(path):
    try:
        f = open(path, newline="")
    except FileNotFoundError:
        return 0
    with f:
        # A run's writer holds its file locked until everything it was given is written.
        fcntl.flock(f, fcntl.LOCK_SH)
        text = f.read()
    if text and not text.endswith("\n"):
        sys.exit("%s ends inside a row" % path)
    if path.endswith(".csv"):
        rows = list(csv.reader(text.splitlines())) or [[]]
        header, rows = rows[0], rows[1:]
        width = len(header)
    else:
        rows = [line.split() for line in text.splitlines()]
        width = len(rows[0]) if rows else 0
    for i, row in enumerate(rows):
        if len(row) != width:
            sys.exit("%s: row %d holds %d fields, not %d" % (path, i + 1, len(row), width))
        for field in row:
            float(field)
    return len(rows)


def tables(path):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    found = {}
    for (name,) in db.execute("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"):
        rows = db.execute('SELECT * FROM "%s"' % name).fetchall()
        if name == "meta":
            # Where the run's files are, and the command line that named them, are no part of
            # the run.
            rows = [r for r in rows if r[0] not in ("saved_at", "command_line")
                    and not r[0].endswith(".file")]
        found[name] = sorted(rows, key=repr)
    db.close()
    return found


def main():
    what = sys.argv[1]
    if what == "csv":
        dump_csv(sys.argv[2])
    elif what == "count":
        db = sqlite3.connect("file:%s?mode=ro" % sys.argv[2], uri=True)
        print(db.execute("SELECT value FROM meta WHERE key='all_cycles'").fetchone()[0])
    elif what == "provenance":
        import json
        with open(sys.argv[2] + ".json") as f:
            side = json.load(f)
        for key in ("program", "version", "experiment", "seed", "sets"):
            print("%s=%s" % (key, side[key]))
        print("command_line=" + " ".join(side["command_line"][1:]))
        print("host given=%s started=%s" % (bool(side["host"]), len(side["started"]) == 20))
        db = sqlite3.connect("file:%s?mode=ro" % sys.argv[3], uri=True)
        for key in ("experiment_id", "sets", "run.cycles", "run.recording.1.rows"):
            print("%s=%s (%s)" % ((key,) + db.execute(
                "SELECT value, typeof(value) FROM meta WHERE key=?", (key,)).fetchone()))
        print("command_line=" + " ".join(json.loads(db.execute(
            "SELECT value FROM meta WHERE key='command_line'").fetchone()[0])[1:]))
        print("pattern_labels=%d" % db.execute("SELECT count(*) FROM pattern_labels").fetchone())
    elif what == "whole":
        print(" ".join(str(whole_rows(path)) for path in sys.argv[2:]))
    elif what == "meta":
        db = sqlite3.connect("file:%s?mode=ro" % sys.argv[2], uri=True)
        for key in sys.argv[3:]:
            row = db.execute("SELECT value FROM meta WHERE key=?", (key,)).fetchone()
            print("(none)" if row is None else row[0])
    elif what == "same":
        a, b = tables(sys.argv[2]), tables(sys.argv[3])
        if a != b:
            for name in sorted(set(a) | set(b)):
                if a.get(name) != b.get(name):
                    print("table %s differs" % name, file=sys.stderr)
            sys.exit(1)
    else:
        sys.exit("unknown request " + what)


main()
