"""Reads a VORN state file with Python's own sqlite3, as a user would, and prints what it finds.

The test that runs it compares the lines with the values it saved.
"""
import sqlite3
import sys

db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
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
