#!/usr/bin/env python3
"""Checks the includes of src/ against the layer table of docs/architecture.md.

The table (between the "layer table" markers in the document) has one row per folder of src/, bottom
layer first: the folder, its library, whether it is built or planned, and the folders its files may
include. A file belongs to the row of the longest folder that holds it. The check fails on
  - an include of another row's file that the including row does not allow,
  - a file of src/ that no row holds,
  - a built row whose folder is missing, or a planned row whose folder exists,
  - a library (`add_library` in a CMakeLists.txt of src/) that no row names, or a row naming a library
    that its folder does not build,
  - a row allowing a row that is not listed above it (so the table itself has no loops),
  - two folders of src/ that include each other, directly or round a longer loop.
"May include" entries: `folder`, `folder/*` (the folder and every row under it), `*` (every row above),
or a dash for none.

Usage: check_layers.py [--root DIR]   (DIR holds docs/architecture.md and src/; default: the repository)
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
BEGIN_MARKER = "<!-- layer table begin -->"
END_MARKER = "<!-- layer table end -->"
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
ADD_LIBRARY = re.compile(r'\badd_library\s*\(\s*([A-Za-z0-9_]+)\s+(STATIC|SHARED|OBJECT|MODULE)\b')


class Row:
    def __init__(self, folder, library, built, allowed, line):
        self.folder = folder
        self.library = library
        self.built = built
        self.allowed = allowed
        self.line = line


def cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def names(cell):
    return [name.strip() for name in re.findall(r"`([^`]+)`", cell)]


def read_table(doc_path):
    """The rows of the layer table, in document order; raises ValueError on a malformed table."""
    with open(doc_path, encoding="utf-8") as doc:
        lines = doc.read().splitlines()
    try:
        begin = lines.index(BEGIN_MARKER)
        end = lines.index(END_MARKER, begin)
    except ValueError:
        raise ValueError(f"{doc_path}: no layer table between '{BEGIN_MARKER}' and '{END_MARKER}'")
    rows = []
    for number in range(begin + 1, end):
        line = lines[number]
        if not line.strip().startswith("|"):
            continue
        parts = cells(line)
        if len(parts) < 4 or set(parts[0]) <= set("-: ") or parts[0].lower().startswith("folder"):
            continue
        folder = names(parts[0])
        status = parts[2].lower()
        if len(folder) != 1 or status not in ("built", "planned"):
            raise ValueError(f"{doc_path}:{number + 1}: a row needs one `folder` and 'built' or 'planned': {line}")
        rows.append(Row(folder[0].strip("/"), " ".join(names(parts[1])), status == "built", names(parts[3]), number + 1))
    if not rows:
        raise ValueError(f"{doc_path}: the layer table has no rows")
    return rows


def expand(entry, earlier):
    """The rows among `earlier` that a "may include" entry names."""
    if entry == "*":
        return [row.folder for row in earlier]
    if entry.endswith("/*"):
        base = entry[:-2]
        return [row.folder for row in earlier if row.folder == base or row.folder.startswith(base + "/")]
    return [row.folder for row in earlier if row.folder == entry]


def owner(path, folders):
    """The longest folder of the table holding `path` (relative to src/), or None."""
    best = None
    for folder in folders:
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def source_files(src):
    for directory, subdirectories, files in os.walk(src):
        subdirectories.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), src).replace(os.sep, "/")


def resolve(src, including, target):
    """The file of src/ an include names (from src/ or beside the including file), or None."""
    for candidate in (target, os.path.join(os.path.dirname(including), target)):
        candidate = os.path.normpath(candidate).replace(os.sep, "/")
        if not candidate.startswith("../") and os.path.isfile(os.path.join(src, candidate)):
            return candidate
    return None


def libraries(src):
    """Each library src/ builds, with the folder (relative to src/) whose CMakeLists.txt adds it."""
    found = {}
    for directory, subdirectories, files in os.walk(src):
        subdirectories.sort()
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(directory, "CMakeLists.txt"), encoding="utf-8", errors="replace") as cmake:
            for match in ADD_LIBRARY.finditer(cmake.read()):
                found[match.group(1)] = os.path.relpath(directory, src).replace(os.sep, "/")
    return found


def folder_loops(edges):
    """Strongly connected groups of more than one folder (Tarjan), each sorted."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for successor in sorted(edges.get(node, ())):
            if successor not in index:
                visit(successor)
                low[node] = min(low[node], low[successor])
            elif successor in on_stack:
                low[node] = min(low[node], index[successor])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return groups


def check(root):
    """Problems found, as lines of text; empty when the tree keeps the table."""
    doc = os.path.join(root, "docs", "architecture.md")
    src = os.path.join(root, "src")
    try:
        rows = read_table(doc)
    except (OSError, ValueError) as error:
        return [str(error)]
    problems = []
    allowed = {}
    for position, row in enumerate(rows):
        earlier = rows[:position]
        granted = set()
        for entry in row.allowed:
            matched = expand(entry, earlier)
            if not matched:
                problems.append(f"docs/architecture.md:{row.line}: `{row.folder}` may include `{entry}`, "
                                "which is no row above it (rows go bottom layer first)")
            granted.update(matched)
        allowed[row.folder] = granted
        exists = os.path.isdir(os.path.join(src, row.folder))
        if row.built and not exists:
            problems.append(f"docs/architecture.md:{row.line}: `{row.folder}` is marked built but src/{row.folder} does not exist")
        if not row.built and exists:
            problems.append(f"docs/architecture.md:{row.line}: src/{row.folder} exists: mark its row built")
    if len({row.folder for row in rows}) != len(rows):
        problems.append("docs/architecture.md: a folder has two rows in the layer table")

    built = libraries(src)
    named = {}
    for row in rows:
        if row.built and row.library:
            named.setdefault(row.library, []).append(row)
    for library, folder in sorted(built.items()):
        if library not in named:
            problems.append(f"src/{folder}/CMakeLists.txt builds {library}, which no row of the layer table names; add its row")
            continue
        for row in named[library]:
            if not (row.folder == folder or row.folder.startswith(folder + "/")):
                problems.append(f"docs/architecture.md:{row.line}: `{row.folder}` names {library}, "
                                f"but src/{folder} builds it")
    for library, rows_naming in sorted(named.items()):
        if library not in built:
            for row in rows_naming:
                problems.append(f"docs/architecture.md:{row.line}: `{row.folder}` names {library}, which no CMakeLists.txt of src/ builds")

    folders = [row.folder for row in rows]
    folder_edges = {}
    for path in source_files(src):
        mine = owner(path, folders)
        if mine is None:
            problems.append(f"src/{path}: no row of the layer table holds this folder; add one")
            continue
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(src, path, match.group(2))
                if target is None:
                    continue
                folder_edges.setdefault(os.path.dirname(path), set()).add(os.path.dirname(target))
                theirs = owner(target, folders)
                if theirs is None or theirs == mine or theirs in allowed[mine]:
                    continue
                problems.append(f"src/{path}:{number}: `{mine}` may not include {match.group(2)} (layer `{theirs}`)")
    for group in folder_loops({a: {b for b in bs if b != a} for a, bs in folder_edges.items()}):
        problems.append("folders include each other: " + " <-> ".join(f"src/{folder}" for folder in group))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    arguments = parser.parse_args()
    problems = check(arguments.root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"Layering check failed: {len(problems)} problem(s); the table is in docs/architecture.md, \"Layers\"")
        return 1
    print("Layering check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
