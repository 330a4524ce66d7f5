#!/usr/bin/env python3
"""Fails when a library under Sources/ includes a header of a library it may not use.

The graph below is the one place where the allowed uses are written: each
library may include its own headers and those of the libraries it lists, and,
through them, of theirs.
"""
import pathlib
import re
import sys

USES = {
    "platform": [],
    "model": ["platform"],
    "timeline": ["model"],
    "services": ["model"],
    "waveform": ["timeline"],
    "pianoroll": ["timeline"],
    "audio": ["timeline", "platform"],
    "documents": ["services", "waveform", "pianoroll", "audio"],
    "training": ["documents", "services"],
    "app": ["documents", "training", "audio", "pianoroll", "waveform", "services"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]+"', re.MULTILINE)


def reachable(library):
    seen, stack = {library}, [library]
    while stack:
        for used in USES[stack.pop()]:
            if used not in seen:
                seen.add(used)
                stack.append(used)
    return seen


def violations(sources):
    found = []
    for folder in sorted(p for p in sources.iterdir() if p.is_dir()):
        library = folder.name
        if library not in USES:
            found.append(f"{folder}: a library the graph does not know")
            continue
        allowed = reachable(library)
        for path in sorted(folder.rglob("*")):
            if path.suffix not in {".h", ".cpp"}:
                continue
            for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if target in USES and target not in allowed:
                    found.append(f"{path}: {library} may not include {target}/")
    return found


def main():
    sources = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "Sources")
    found = violations(sources)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
