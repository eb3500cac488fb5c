#!/usr/bin/env python3
"""Checks that the reference cannot drift from its runnable examples.

- every relative link of the pages (docs/*.md and the README) points at a file that exists;
- every example script under docs/examples/ is linked from some page;
- every line of a page's code block written `CALCULATION → RESULT`, whose calculation is one that
  an example evaluates, shows the result that example's expected output holds.

Usage: check_reference.py REPOSITORY_ROOT. Prints one line per problem; exit 1 when there is one.
"""
import json
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
docs = root / "docs"
pages = sorted(docs.glob("*.md")) + [root / "README.md"]
problems = []


def squeeze(text):
    return " ".join(text.split())


# What the examples evaluate: calculation (whitespace squeezed) -> results shown as the pages
# show them (a return as ¶).
results = {}
for expected in sorted((docs / "examples").glob("*.expected.jsonl")):
    for number, line in enumerate(expected.read_text(encoding="utf-8").splitlines(), 1):
        try:
            entry = json.loads(line)
        except ValueError:
            problems.append(f"{expected.relative_to(root)}:{number}: not a JSON line")
            continue
        if "calc" in entry:
            results.setdefault(squeeze(entry["calc"]), set()).add(entry.get("text", "").replace("\r", "¶"))

linked = set()
link = re.compile(r"\]\(([^)#\s]+)(#[^)]*)?\)")
for page in pages:
    text = page.read_text(encoding="utf-8")
    for target, _ in link.findall(text):
        if re.match(r"[a-z]+:", target):
            continue
        path = (page.parent / target).resolve()
        linked.add(path)
        if not path.exists():
            problems.append(f"{page.relative_to(root)}: the link {target} points at nothing")
    in_block = False
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("```"):
            in_block = not in_block
            continue
        if not in_block or "→" not in line:
            continue
        call, shown = line.split("→", 1)
        call = squeeze(call)
        if call not in results:
            continue
        shown = shown.strip()
        wanted = results[call]
        # A page may add a remark in parentheses after the result, or write an empty result as
        # "(empty…)".
        candidates = {shown, re.sub(r"\s*\([^()]*\)$", "", shown)}
        if shown.startswith("(empty"):
            candidates.add("")
        if not candidates & wanted:
            problems.append(f"{page.relative_to(root)}:{number}: {call} shows {shown!r}, "
                            f"but the example answers {' or '.join(repr(w) for w in sorted(wanted))}")

for script in sorted((docs / "examples").glob("*.fmscript")):
    if script.resolve() not in linked:
        problems.append(f"{script.relative_to(root)} is linked from no page of the reference")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
