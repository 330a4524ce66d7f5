"""The include-graph check: the real tree passes, and a forbidden include fails."""
import pathlib
import runpy
import tempfile
import types
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
graph = types.SimpleNamespace(**runpy.run_path(str(ROOT / "cmake" / "check-include-graph.py")))


def tree(files):
    folder = tempfile.TemporaryDirectory()
    for name, text in files.items():
        path = pathlib.Path(folder.name) / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    return folder


class IncludeGraphTest(unittest.TestCase):
    def test_the_sources_follow_the_graph(self):
        self.assertEqual(graph.violations(ROOT / "Sources"), [])

    def test_includes_are_judged_by_the_graph(self):
        cases = [
            ("waveform/View.cpp", '#include "pianoroll/Roll.h"\n', ["waveform may not include pianoroll/"]),
            ("services/Client.cpp", '#include "app/SCORELOOMAppDelegate.h"\n', ["services may not include app/"]),
            ("model/Record.h", '#include "timeline/Axis.h"\n', ["model may not include timeline/"]),
            ("waveform/View.cpp", '#include "model/Record.h"\n', []),  # through timeline
            ("app/Main.cpp", '#include "platform/Device.h"\n', []),
            ("pianoroll/Roll.cpp", '#include <QWidget>\n#include "Local.h"\n', []),
        ]
        for name, text, expected in cases:
            with self.subTest(name=name, text=text), tree({name: text}) as folder:
                found = graph.violations(pathlib.Path(folder))
                self.assertEqual([line.split(": ", 1)[1] for line in found], expected)

    def test_an_unknown_library_fails(self):
        with tree({"gadgets/Gadget.h": "\n"}) as folder:
            self.assertEqual(len(graph.violations(pathlib.Path(folder))), 1)


if __name__ == "__main__":
    unittest.main()
