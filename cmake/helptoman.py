#!/usr/bin/env python3
"""Writes a program's manual page, gzipped, from the text its --help prints.

The page is made from the help text alone, so that it says what the program says.
The help texts follow one shape: a "Usage: ..." line, paragraphs, and sections
headed "Something:" whose entries are "  TERM   description", the description
going on in lines indented further.
"""
import argparse
import gzip
import os
import re
import subprocess
import sys


def escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    # A line starting with a dot or quote would be read as a request.
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def to_roff(help_text, name, summary, version):
    lines = help_text.replace("\t", "    ").splitlines()
    while lines and not lines[0].strip():
        lines.pop(0)
    if not lines or not lines[0].startswith("Usage:"):
        raise ValueError(f"{name} --help does not begin with a Usage: line")
    out = [
        f'.TH {name.upper()} 1 "" "Varnesk {version}" "User Commands"',
        ".SH NAME",
        f"{escape(name)} \\- {escape(summary)}",
        ".SH SYNOPSIS",
    ]
    synopsis = lines[0][len("Usage:"):].strip()
    program, _, rest = synopsis.partition(" ")
    out.append(f"\\fB{escape(program)}\\fR {escape(rest)}".rstrip())
    out.append(".SH DESCRIPTION")

    in_entry = False
    entry_indent = 0
    paragraph_open = False
    description_column = 0
    for line in lines[1:]:
        stripped = line.strip()
        indent = len(line) - len(line.lstrip(" "))
        if not stripped:
            in_entry = False
            if paragraph_open:
                out.append(".PP")
                paragraph_open = False
            continue
        if indent == 0 and stripped.endswith(":") and len(stripped) < 60:
            while out[-1] == ".PP":
                out.pop()
            out.append(f'.SH "{escape(stripped[:-1].upper())}"')
            in_entry = False
            paragraph_open = False
            continue
        if indent > 0 and not (in_entry and indent > entry_indent):
            # A new entry: its term runs to the first gap of two blanks.
            # A term too long for its column leaves one blank: the column of the entries
            # before it tells where the description starts.
            gap = re.search(r" {2,}", line[indent:])
            if gap:
                term, description = line[indent : indent + gap.start()], line[indent + gap.end() :].strip()
                description_column = indent + gap.end()
            elif 0 < description_column < len(line) and line[description_column - 1] == " " and \
                    line[description_column] != " ":
                term, description = line[indent:description_column].strip(), line[description_column:].strip()
            else:
                term, description = stripped, ""
            out.append(".TP")
            out.append(f"\\fB{escape(term)}\\fR")
            if description:
                out.append(escape(description))
            in_entry = True
            entry_indent = indent
            paragraph_open = True
            continue
        out.append(escape(stripped))
        paragraph_open = True
    while out[-1] == ".PP":
        out.pop()
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the built program to ask for --help")
    parser.add_argument("--name", required=True)
    parser.add_argument("--summary", required=True, help="the one line of the NAME section")
    parser.add_argument("--version", required=True)
    parser.add_argument("--output", required=True, help="the .1.gz file to write")
    args = parser.parse_args()

    env = dict(os.environ)
    # A sanitizer build's leak report at exit is not part of the help.
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    result = subprocess.run([args.program, "--help"], capture_output=True, text=True, env=env, timeout=120)
    if result.returncode != 0:
        sys.exit(f"{args.program} --help ended with {result.returncode}: {result.stderr}")
    page = to_roff(result.stdout, args.name, args.summary, args.version)
    # mtime 0 and no file name inside: the same help gives the same bytes.
    with open(args.output, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as zipped:
            zipped.write(page.encode("utf-8"))


if __name__ == "__main__":
    main()
