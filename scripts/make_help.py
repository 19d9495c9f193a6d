#!/usr/bin/env python3
"""Makes the suite's help pages and manuals from the programs' docs.

    make_help.py <docs folder> <suite folder>

Each document of the table below is written from its Markdown sources in
docs/, one after the other (a program's page, then the page of the window
whose help opens it): a page <suite>/Html/<name>.html for the help viewer,
a manual <suite>/Docs/<name>.pdf for the document opener. Only the Markdown the docs
use is read: headings, paragraphs, lists ("- ", continued by indented
lines), indented code blocks, tables (their rule row left out), `code` and
**bold**.
"""
import html
import re
import sys
import textwrap
from pathlib import Path

# sources in docs/ -> pages (Html/) and manuals (Docs/) made from them
DOCUMENTS = {
    ("modalis.md", "gmodalis.md"): (["modalis.html"], ["modalis.pdf"]),
    ("redux.md", "gredux.md"): (["redux.html"], ["redux.pdf"]),
    "absentia.md": (["absentia.html"], ["absentia.pdf"]),
    "valenz.md": (["valenz.html"], ["valenz.pdf"]),
    "nkadix.md": (["kadix.html"], ["kadix.pdf"]),
    ("densyn.md", "mapdens.md"): (["densyn.html"], ["densyn.pdf"]),
    "qd_studio.md": (["qdstudio.html"], ["Manual_QD_Studio.pdf"]),
    "qd2k.md": ([], ["Quandrel_Manual.pdf", "Flipping_Ratios_in_Quandrel.pdf", "TOF_Quandrel.pdf"]),
    "laminar.md": ([], ["laminar_Manual.pdf"]),
    "thermion.md": ([], ["Thermion.pdf"]),
    "nanopair.md": ([], ["Short_guide_to_Nanopair.pdf", "Computational_aspects_PDF_refinement.pdf"]),
    "spectrel-2006.md": ([], ["spectrel.pdf"]),
}


def blocks(text):
    """The document as (kind, level, lines): heading, para, item, code."""
    out = []
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
            continue
        m = re.match(r"(#+)\s+(.*)", line)
        if m:
            out.append(("heading", len(m.group(1)), [m.group(2)]))
            i += 1
        elif line.startswith("    "):
            code = []
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                code.append(lines[i][4:])
                i += 1
            while code and not code[-1].strip():
                code.pop()
            out.append(("code", 0, code))
        elif line.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                cells = [c.strip() for c in lines[i].strip().strip("|").split("|")]
                if not all(re.fullmatch(r":?-+:?", c) for c in cells):
                    rows.append(cells)
                i += 1
            out.append(("table", 0, rows))
        elif re.match(r"\s*[-*] ", line):
            item = [re.sub(r"^\s*[-*] ", "", line)]
            i += 1
            while i < len(lines) and lines[i].startswith("  ") and lines[i].strip():
                item.append(lines[i].strip())
                i += 1
            out.append(("item", 0, item))
        else:
            para = []
            while (i < len(lines) and lines[i].strip() and not lines[i].startswith("#")
                   and not lines[i].startswith("|") and not re.match(r"\s*[-*] ", lines[i])):
                para.append(lines[i].strip())
                i += 1
            out.append(("para", 0, para))
    return out


def inline_html(text):
    text = html.escape(text, quote=False)
    text = re.sub(r"`([^`]*)`", r"<code>\1</code>", text)
    return re.sub(r"\*\*([^*]*)\*\*", r"<b>\1</b>", text)


def plain(text):
    return re.sub(r"\*\*([^*]*)\*\*", r"\1", text).replace("`", "")


def title_of(parts):
    for kind, _, lines in parts:
        if kind == "heading":
            return plain(lines[0])
    return "Quandrel Suite"


def to_html(parts):
    body = []
    in_list = False
    for kind, level, lines in parts:
        if kind != "item" and in_list:
            body.append("</ul>")
            in_list = False
        if kind == "heading":
            body.append("<h%d>%s</h%d>" % (min(level, 6), inline_html(lines[0]), min(level, 6)))
        elif kind == "code":
            body.append("<pre>" + html.escape("\n".join(lines), quote=False) + "</pre>")
        elif kind == "table":
            cells = ["<tr>" + "".join("<%s>%s</%s>" % ("th" if k == 0 else "td", inline_html(c), "th" if k == 0
                                                         else "td") for c in row) + "</tr>"
                     for k, row in enumerate(lines)]
            body.append("<table>\n" + "\n".join(cells) + "\n</table>")
        elif kind == "item":
            if not in_list:
                body.append("<ul>")
                in_list = True
            body.append("<li>" + inline_html(" ".join(lines)) + "</li>")
        else:
            body.append("<p>" + inline_html(" ".join(lines)) + "</p>")
    if in_list:
        body.append("</ul>")
    title = html.escape(title_of(parts), quote=False)
    return ('<!DOCTYPE html>\n<html lang="en">\n<head><meta charset="utf-8"><title>%s</title></head>\n'
            "<body>\n%s\n</body>\n</html>\n" % (title, "\n".join(body)))


PAGE_W, PAGE_H, MARGIN, LEADING = 595, 842, 56, 13


def pdf_lines(parts):
    """(font, size, text) lines of the manual, wrapped to the page."""
    out = []
    for kind, level, lines in parts:
        if kind == "heading":
            size = 16 if level == 1 else 12
            out += [("F1", 10, ""), ("F2", size, plain(lines[0])), ("F1", 10, "")]
        elif kind == "code":
            out += [("F3", 9, line) for line in lines] + [("F1", 10, "")]
        elif kind == "table":
            for k, row in enumerate(lines):
                wrapped = textwrap.wrap(" | ".join(plain(c) for c in row), 84) or [""]
                out += [("F2" if k == 0 else "F1", 10, ("" if n == 0 else "    ") + w) for n, w in enumerate(wrapped)]
            out.append(("F1", 10, ""))
        elif kind == "item":
            wrapped = textwrap.wrap(plain(" ".join(lines)), 84) or [""]
            out += [("F1", 10, ("- " if k == 0 else "  ") + w) for k, w in enumerate(wrapped)]
        else:
            out += [("F1", 10, w) for w in textwrap.wrap(plain(" ".join(lines)), 86)] + [("F1", 10, "")]
    return out


def pdf_text(text):
    text = text.encode("latin-1", "replace").decode("latin-1")
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def to_pdf(parts):
    per_page = (PAGE_H - 2 * MARGIN) // LEADING
    lines = pdf_lines(parts)
    pages = [lines[k:k + per_page] for k in range(0, max(len(lines), 1), per_page)]
    objects = []  # bodies, object n at index n - 1
    fonts = {"F1": "Helvetica", "F2": "Helvetica-Bold", "F3": "Courier"}
    objects.append("<< /Type /Catalog /Pages 2 0 R >>")
    objects.append(None)  # the page tree, once the pages are numbered
    font_refs = []
    for name, base in fonts.items():
        objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding /WinAnsiEncoding >>" % base)
        font_refs.append("/%s %d 0 R" % (name, len(objects)))
    kids = []
    for page in pages:
        ops = ["BT"]
        y = PAGE_H - MARGIN
        for font, size, text in page:
            ops.append("/%s %d Tf 1 0 0 1 %d %d Tm %s Tj" % (font, size, MARGIN, y, pdf_text(text)))
            y -= LEADING
        ops.append("ET")
        stream = "\n".join(ops)
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(stream.encode("latin-1")), stream))
        content = len(objects)
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font << %s >> >> "
                       "/Contents %d 0 R >>" % (PAGE_W, PAGE_H, " ".join(font_refs), content))
        kids.append("%d 0 R" % len(objects))
    objects[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), len(kids))
    data = b"%PDF-1.4\n"
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(data))
        data += ("%d 0 obj\n%s\nendobj\n" % (n, body)).encode("latin-1")
    xref = len(data)
    data += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode("latin-1")
    for off in offsets:
        data += ("%010d 00000 n \n" % off).encode("latin-1")
    data += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n"
             % (len(objects) + 1, xref)).encode("latin-1")
    return data


def write(path, data):
    """Through a temporary beside the file, renamed over it."""
    path.parent.mkdir(parents=True, exist_ok=True)
    temporary = path.with_name("." + path.name + ".tmp")
    temporary.write_bytes(data)
    temporary.replace(path)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: make_help.py <docs folder> <suite folder>\n")
        return 2
    docs, suite = Path(argv[1]), Path(argv[2])
    for sources, (pages, manuals) in DOCUMENTS.items():
        parts = []
        for source in (sources,) if isinstance(sources, str) else sources:
            try:
                parts += blocks((docs / source).read_text(encoding="utf-8"))
            except OSError as e:
                sys.stderr.write("make_help.py: %s: %s\n" % (docs / source, e.strerror))
                return 1
        for page in pages:
            write(suite / "Html" / page, to_html(parts).encode("utf-8"))
        for manual in manuals:
            write(suite / "Docs" / manual, to_pdf(parts))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
