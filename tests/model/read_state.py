"""Reads a VORN state file with Python's own sqlite3, as a user would, and prints what it finds.

The test that runs it compares the lines with the values it saved. With "labels" after the file
it prints the pattern labels instead.
"""
import sqlite3
import sys

db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
if sys.argv[2:] == ["labels"]:
    # The pattern labels, a table of their own: how many, the first four, the longest in bytes.
    labels = db.execute("SELECT idx, label FROM pattern_labels ORDER BY idx").fetchall()
    longest = max(len(label.encode()) for _, label in labels)
    print("labels", len(labels), labels[:4], "longest", longest)
    sys.exit(0)
meta = dict(db.execute("SELECT key, value FROM meta"))
print("format", meta["format"], "version", meta["version"], "cycles", meta["cycles"],
      "all_cycles", meta["all_cycles"], "seed", meta["seed"])
print("sets", db.execute("SELECT slot, name, rows, columns, square_size FROM sets ORDER BY slot")
      .fetchall())
for row in db.execute("SELECT * FROM units WHERE set_slot = 0 AND idx < 2 ORDER BY idx"):
    print("unit", *row)
count = db.execute("SELECT count(*) FROM links").fetchone()[0]
ends = "SELECT seq, from_slot, from_idx, to_slot, to_idx FROM links ORDER BY seq"
first = db.execute(ends + " LIMIT 1").fetchone()
last = db.execute(ends + " DESC LIMIT 1").fetchone()
print("links", count, "first", first, "last", last)
print("parameters", db.execute("SELECT name, value FROM parameters ORDER BY name").fetchall())
