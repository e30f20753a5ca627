"""Shared fixtures of the packaging tests: the build tree, an install of it into a fresh prefix."""

import os
import re
import shlex
import subprocess

import pytest


def env_path(name):
    value = os.environ.get(name)
    assert value, f"{name} must be set (run the tests by ctest)"
    return value


def run(args, **kw):
    """Runs a command; a failure shows its output."""
    kw.setdefault("capture_output", True)
    kw.setdefault("text", True)
    done = subprocess.run(args, **kw)
    assert done.returncode == 0, f"{shlex.join(map(str, args))} failed:\n{done.stdout}\n{done.stderr}"
    return done.stdout


def plain_env(**extra):
    """The environment without the ASan preload (for compilers and build tools)."""
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    env.update(extra)
    return env


def sanitize_flags():
    return os.environ.get("ZEL_SANITIZE_FLAGS", "").split()


def readme_example(name):
    """The fenced block that follows '<!-- readme-example: NAME' in the README."""
    text = open(os.path.join(env_path("ZEL_SOURCE_DIR"), "README.md"), encoding="utf-8").read()
    m = re.search(r"<!-- readme-example: " + re.escape(name) + r"\b[^>]*-->\n```[a-z]*\n(.*?)```", text, re.S)
    assert m, f"the README has no example {name}"
    return m.group(1)


def zel_commands(zel):
    """The commands `zel --help` lists."""
    help_text = run([zel, "--help"])
    block = help_text.split("commands:\n", 1)[1].split("\n\n", 1)[0]
    return [line.split()[0] for line in block.splitlines() if line.startswith("  ")]


@pytest.fixture(scope="session")
def prefix(tmp_path_factory):
    """`cmake --install` of the build tree into a fresh prefix."""
    p = tmp_path_factory.mktemp("prefix")
    run(["cmake", "--install", env_path("ZEL_BUILD_DIR"), "--prefix", str(p)], env=plain_env())
    return p
