#!/usr/bin/env bash
# Lints the Python under tools/ and scripts/ with Debian's pyflakes
# (python3-pyflakes): unused imports and variables, undefined names, f-strings
# without placeholders and the like. A "# noqa" comment on the line, bare or
# naming the finding's code (F401 an unused import, F841 an unused variable,
# ...), keeps a finding that is meant, such as an import made for its side
# effects. Exits 1 on a finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -d '' files < <(git ls-files -z -- 'tools/*.py' 'scripts/*.py')
exec /usr/bin/python3 - "${files[@]}" <<'PY'
import ast
import re
import sys

from pyflakes import checker, messages

CODES = {
    messages.UnusedImport: "F401", messages.ImportStarUsed: "F403", messages.ImportStarUsage: "F405",
    messages.FStringMissingPlaceholders: "F541", messages.RedefinedWhileUnused: "F811",
    messages.UndefinedName: "F821", messages.UndefinedLocal: "F823", messages.UnusedVariable: "F841",
}
NOQA = re.compile(r"#\s*noqa(?::\s*(?P<codes>[A-Z][0-9]+(?:[,\s]+[A-Z][0-9]+)*))?", re.I)


def kept(line, code):
    m = NOQA.search(line)
    if not m:
        return False
    return m.group("codes") is None or code in re.split(r"[,\s]+", m.group("codes").upper())


findings = 0
for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as f:
        text = f.read()
    lines = text.splitlines()
    try:
        tree = ast.parse(text, filename=path)
    except SyntaxError as e:
        print(f"{path}:{e.lineno}: {e.msg}")
        findings += 1
        continue
    for msg in sorted(checker.Checker(tree, filename=path).messages, key=lambda m: (m.lineno, m.col)):
        line = lines[msg.lineno - 1] if 0 < msg.lineno <= len(lines) else ""
        if kept(line, CODES.get(type(msg), "")):
            continue
        print(msg)
        findings += 1
if findings:
    print(f"lint-python: {findings} findings in tools/ and scripts/", file=sys.stderr)
sys.exit(1 if findings else 0)
PY
