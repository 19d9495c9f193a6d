#!/usr/bin/python3
"""The help documents the plotter's Help menu opens from the suite's Docs
folder (data/Docs), made from the suite's own texts: the overview
(README.md) as the news in text and HTML, the refinement program's guide
(docs/qd2k.md) as the ASCII user's guide and the HTML manual. The manuals
in PDF are not made (their menu items are greyed).

    /usr/bin/python3 tools/plotter/make_help_documents.py
"""
import html
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from fixture_header import header  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DOCS = os.path.join(ROOT, "data", "Docs")
SCRIPT = "tools/plotter/make_help_documents.py"

# document -> source, in the Docs folder
TEXTS = {"spectrel-2006_news.txt": "README.md", "qd2k.inf": "README.md", "quandrel.ins": "docs/qd2k.md"}
PAGES = {"Quandrel_News.htm": "README.md", "qd_frame.htm": "docs/qd2k.md"}


def inline(text):
    t = html.escape(text)
    t = re.sub(r"`([^`]+)`", r"<code>\1</code>", t)
    t = re.sub(r"\*\*([^*]+)\*\*", r"<b>\1</b>", t)
    return t


def to_html(markdown, title):
    """A page of the Markdown: headings, paragraphs, lists, and code blocks
    and tables as preformatted text."""
    out = ["<!DOCTYPE html>", f"<!-- {header(SCRIPT, [], source='from ' + title)} -->",
           f"<html><head><meta charset=\"utf-8\"><title>{html.escape(title)}</title></head><body>"]
    lines = markdown.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            j = i + 1
            while j < len(lines) and not lines[j].startswith("```"):
                j += 1
            out.append("<pre>" + html.escape("\n".join(lines[i + 1:j])) + "</pre>")
            i = j + 1
            continue
        if line.startswith("    ") or line.startswith("|"):
            j = i
            while j < len(lines) and (lines[j].startswith("    ") or lines[j].startswith("|") or not lines[j].strip()) \
                    and not (not lines[j].strip() and (j + 1 >= len(lines) or not lines[j + 1].startswith(("    ", "|")))):
                j += 1
            out.append("<pre>" + html.escape("\n".join(lines[i:j])) + "</pre>")
            i = max(j, i + 1)
            continue
        m = re.match(r"(#+) (.*)", line)
        if m:
            n = min(len(m.group(1)), 6)
            out.append(f"<h{n}>{inline(m.group(2))}</h{n}>")
        elif line.startswith("- "):
            items = []
            while i < len(lines) and lines[i].startswith("- "):
                item = lines[i][2:]
                while i + 1 < len(lines) and lines[i + 1].startswith("  ") and not lines[i + 1].startswith("    "):
                    i += 1
                    item += " " + lines[i].strip()
                items.append(f"<li>{inline(item)}</li>")
                i += 1
            out.append("<ul>" + "".join(items) + "</ul>")
            continue
        elif line.strip():
            para = [line]
            while i + 1 < len(lines) and lines[i + 1].strip() and not re.match(r"(#+ |- |\||    |```)", lines[i + 1]):
                i += 1
                para.append(lines[i])
            out.append("<p>" + inline(" ".join(para)) + "</p>")
        i += 1
    out.append("</body></html>")
    return "\n".join(out) + "\n"


def main():
    os.makedirs(DOCS, exist_ok=True)
    for name, source in TEXTS.items():
        with open(os.path.join(ROOT, source)) as f:
            text = f.read()
        with open(os.path.join(DOCS, name), "w") as out:
            out.write(header(SCRIPT, [], source="from " + source) + "\n" + text)
    for name, source in PAGES.items():
        with open(os.path.join(ROOT, source)) as f:
            text = f.read()
        with open(os.path.join(DOCS, name), "w") as out:
            out.write(to_html(text, source))


if __name__ == "__main__":
    main()
