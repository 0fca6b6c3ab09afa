"""Every test starts from an empty network, in a temporary folder of its own."""
import pytest

import vorn


@pytest.fixture(autouse=True)
def fresh(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    vorn.reset()
    yield tmp_path
    vorn.reset()
