#!/usr/bin/python3
"""Writes the stress documents into DIR and prints one line per document:

  name <TAB> path <TAB> wrap <TAB> expected status text

wrap is "on" when the document is to be looked at with line wrap turned on too. The status is
what the status bar shows once the document is loaded, the caret at its end: line, column,
words and characters counted by the rules read plainly (the 29 whitespace code points).

  stress_docs.py DIR [SCALE]     SCALE divides every size (for a quick look), default 1
"""
import random
import re
import sys

WHITESPACE = ("\t\n\x0b\x0c\r\x1c\x1d\x1e\x1f \x85\xa0\u1680" +
              "".join(chr(c) for c in range(0x2000, 0x200B)) + "\u2028\u2029\u202f\u205f\u3000")
WORD = re.compile("[^" + re.escape(WHITESPACE) + "]+")


def counts(text):
    """(lines - 1, characters after the last LF, words, characters) of a str."""
    last = text.rfind("\n")
    return text.count("\n"), len(text) - last - 1, len(WORD.findall(text)), len(text)


def status(line_feeds, column, words, chars):
    return "Стр: %d | Кол: %d | Слов: %d | Символов: %d" % (line_feeds + 1, column, words, chars)


def repeated(path, unit, times, tail=""):
    """Writes unit * times + tail; unit ends in LF, so the counts of the copies add up."""
    assert unit.endswith("\n")
    data = unit.encode()
    with open(path, "wb") as f:
        chunk = data * max(1, (8 << 20) // len(data))
        per = len(chunk) // len(data)
        left = times
        while left >= per:
            f.write(chunk)
            left -= per
        f.write(data * left)
        f.write(tail.encode())
    lf, _, words, chars = counts(unit)
    tlf, tcol, twords, tchars = counts(tail)
    column = tcol if tail else 0
    return status(lf * times + tlf, column, words * times + twords, chars * times + tchars)


def main(argv):
    folder = argv[0]
    scale = int(argv[1]) if len(argv) > 1 else 1
    rows = []
    unit = ("def функция(x):  # комментарий\n    return x * 2 if x else None\n"
            "Съешь же ещё этих мягких французских булок, да выпей чаю.\tconst 42;\n") * 8
    times = (1_000_000_000 // scale) // len(unit.encode())
    rows.append(("one_gigabyte", folder + "/one_gigabyte.txt", "off",
                 repeated(folder + "/one_gigabyte.txt", unit, times, "end")))
    rows.append(("ten_million_lines", folder + "/ten_million_lines.txt", "off",
                 repeated(folder + "/ten_million_lines.txt", "ab 1\n", 10_000_000 // scale)))
    line = "word слово " * ((20_000_000 // scale) // len("word слово ".encode()))
    rows.append(("line_of_20_mb", folder + "/line_of_20_mb.txt", "on",
                 repeated(folder + "/line_of_20_mb.txt", line + "\n", 1, "x")))
    # Random valid UTF-8: every whitespace code point, NUL, emoji, combining marks, letters.
    rng = random.Random(2026)
    pool = (list(WHITESPACE) + ["\x00", "😀", "👍🏽", "\u200d", "\u0301", "\u0308", "\u20dd",
                                "a", "Ж", "ß", "中", "\ufeff", "\U0010fffd", "-", "\u200b"])
    text = "".join(rng.choice(pool) for _ in range(4_000_000 // scale))
    text = text.replace("\r", "")  # CR becomes LF on loading; the file is to round-trip as is
    path = folder + "/random_utf8.txt"
    with open(path, "wb") as f:
        f.write(text.encode())
    rows.append(("random_utf8", path, "off", status(*counts(text))))
    for row in rows:
        print("\t".join(row))


if __name__ == "__main__":
    main(sys.argv[1:])
