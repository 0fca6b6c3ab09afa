"""The README's notebook example, run as plain Python: its cells work and show pictures."""
import os
import re
import subprocess
import sys

import vorn

README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")


def test_the_readme_notebook_example_runs_and_its_pictures_are_pngs():
    text = open(README).read()
    code = re.search(r"<!-- python-example -->\n```python\n(.*?)```", text, re.S).group(1)
    # What a notebook shows of a cell's last value: its picture.
    code += "\nopen('state.png', 'wb').write(state._repr_png_())\n"
    code += "open('output.png', 'wb').write(output._repr_png_())\n"
    env = dict(os.environ, PYTHONPATH=os.path.dirname(vorn.__file__))
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env)
    assert out.returncode == 0, out.stderr
    assert "OutputSet" in out.stdout
    for picture in ("state.png", "output.png"):
        size = subprocess.run(["identify", "-format", "%m %w %h", picture], capture_output=True,
                              text=True, check=True).stdout
        assert size.startswith("PNG ") and int(size.split()[1]) > 100
