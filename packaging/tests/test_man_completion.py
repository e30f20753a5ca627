"""The man pages made of the programs' --help, zel's bash completion, quarnel's desktop entry and icon."""

import os
import subprocess
import xml.etree.ElementTree as ET

import pytest

from conftest import env_path, run, zel_commands

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGING = os.path.dirname(HERE)


def man_page(name):
    page = os.path.join(env_path("ZEL_MAN_DIR"), f"{name}.1.gz")
    assert os.path.isfile(page), f"{page} was not built"
    return page


@pytest.mark.parametrize("name,summary", [("zel", "command line"), ("quarnel", "TIN workbench")])
def test_man_pages_render_without_warnings_and_name_their_program(name, summary):
    page = man_page(name)
    done = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                          env=dict(os.environ, MANWIDTH="100", MAN_KEEP_FORMATTING="0"))
    assert done.returncode == 0 and not done.stderr, done.stderr
    # whatis reads the NAME section as "name - summary".
    assert f"{name} - " in run(["lexgrog", page]) and summary in run(["lexgrog", page])
    help_text = run([env_path("ZEL_BIN") if name == "zel" else os.path.join(env_path("ZEL_BUILD_DIR"), "quarnel",
                                                                             "quarnel"), "--help"])
    shown = " ".join(done.stdout.split())
    first = help_text.splitlines()[0]
    assert " ".join(first.split()) in shown


def test_zels_man_page_has_every_commands_help():
    page = man_page("zel")
    shown = run(["man", "-l", page], env=dict(os.environ, MANWIDTH="200"))
    for cmd in zel_commands(env_path("ZEL_BIN")):
        usage = run([env_path("ZEL_BIN"), cmd, "--help"]).splitlines()[0]
        assert " ".join(usage.split()) in " ".join(shown.split()), cmd


def complete(words):
    """COMPREPLY of the completion for a command line ending in words[-1]."""
    script = (
        f"source {os.path.join(PACKAGING, 'zel.bash-completion')}\n"
        'COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zel; printf "%s\\n" "${COMPREPLY[@]}"\n'
        "complete -p zel\n"
    )
    out = run(["bash", "-c", script, "complete", env_path("ZEL_BIN"), *words]).splitlines()
    assert out[-1] == "complete -o default -F _zel zel"
    return [w for w in out[:-1] if w]


OPERATIONS = {
    "geo": {"to-plane", "from-plane", "to-utm", "from-utm", "datum", "datums", "mesh", "mesh-corners"},
    "geom": {"simplify", "smooth", "resample", "spline", "hull", "measure", "inside", "intersect", "circle", "facet"},
    "ppf": {"dump", "rewrite", "build", "set", "kinds"},
    "job": {"create", "list", "files", "add-image", "remove-image", "add-model", "remove-model"},
    "camera": {"show", "write"},
    "nodes": {"renumber"},
    "imagefiles": {"show", "rename", "move", "remove"},
    "ppt": {"info", "import", "export", "index", "pixel", "edit", "create", "zoom", "resample", "pyramid", "patch",
            "stats", "histogram"},
    "jpeg": set(),  # files only
}


def test_the_completion_of_commands_operations_and_options():
    commands = zel_commands(env_path("ZEL_BIN"))
    assert set(complete([""])) == set(commands) | {"--help"}
    assert set(complete(["ge"])) == {c for c in commands if c.startswith("ge")}
    for cmd, ops in OPERATIONS.items():
        if cmd in commands:
            assert set(complete([cmd, ""])) == ops, cmd
    assert {"--dms", "--south", "--level"} <= set(complete(["geo", "to-plane", "--"]))
    assert complete(["geo", "mesh", "--le"]) == ["--level"]
    assert complete(["nosuch", ""]) == []


def test_the_desktop_entry_and_its_icon():
    entry = os.path.join(PACKAGING, "quarnel.desktop")
    run(["desktop-file-validate", entry])
    fields = dict(line.split("=", 1) for line in open(entry) if "=" in line)
    assert fields["Exec"].strip() == "quarnel" and fields["Icon"].strip() == "quarnel"
    svg = ET.parse(os.path.join(PACKAGING, "quarnel.svg")).getroot()
    assert svg.tag == "{http://www.w3.org/2000/svg}svg" and svg.get("viewBox") == "0 0 64 64"
