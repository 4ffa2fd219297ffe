"""Fixtures of the end-to-end tests: the installed build and a fresh game directory per test."""

import pytest

from tanglo_harness import BUILD_DIR, GameDir, Visit, install


@pytest.fixture(scope="session")
def installed(tmp_path_factory):
    """The build of TANGLO_BUILD_DIR installed once with `cmake --install`."""
    try:
        return install(tmp_path_factory.mktemp("install"), BUILD_DIR)
    except RuntimeError as error:
        pytest.fail(str(error), pytrace=False)


@pytest.fixture
def game_dir(tmp_path, installed):
    """A fresh game directory on drive G: with _TANGLO.PAT and node 1 written."""
    game = GameDir(tmp_path / "game", installed)
    game.write_pat()
    game.write_node(1)
    return game


@pytest.fixture
def start_visit():
    """Starts visits like Visit(...) and closes every one of them after the test."""
    visits = []

    def start(*args, **kwargs):
        visit = Visit(*args, **kwargs)
        visits.append(visit)
        return visit
    yield start
    for visit in visits:
        visit.close()
