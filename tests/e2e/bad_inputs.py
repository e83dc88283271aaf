#!/usr/bin/python3
"""Writes the inputs of bad_input.sh into DIR and prints their table, one case a line:

  name <TAB> path <TAB> how <TAB> expect <TAB> detail

how: "start" (the path as the command-line argument) or "open" (typed into the Open dialog).
expect: "doc" (the document opens; detail is the file the text saved back must equal), "box"
(the load error box with exactly the text in detail), "silent" (no box, the empty document),
"pending" (a box with the text in detail, for a fault being mended elsewhere: reported, not
failed), "box_or_silent" (a box whose text starts with detail, or nothing), "grow" and
"shrink" (the file changes while it is read: the box with the text in detail, or the document
when the change came too late to be seen).

  bad_inputs.py DIR SOURCE_DIR [quick]

SOURCE_DIR gives the real files the mutator starts from; "quick" writes a small subset.
"""
import os
import random
import socket
import sys

MIB = 1 << 20
LOAD = "Не удалось открыть файл:\\n"


def hex_(b):
    return "0x%02X" % b


def utf8_error(data):
    """The first ill-formed sequence of data as the program words it, or None."""
    i, n = 0, len(data)
    while i < n:
        b = data[i]
        if b < 0x80:
            i += 1
            continue
        at = " в позиции %d" % i
        if b <= 0xBF:
            return "байт продолжения UTF-8 %s без ведущего байта%s" % (hex_(b), at)
        if b <= 0xC1 or b >= 0xF5:
            return "недопустимый байт UTF-8 %s%s" % (hex_(b), at)
        need = 1 if b <= 0xDF else 2 if b <= 0xEF else 3
        lo, hi, fault = 0x80, 0xBF, "избыточно длинная последовательность UTF-8" + at
        if b == 0xE0:
            lo = 0xA0
        if b == 0xED:
            hi, fault = 0x9F, "недопустимый в UTF-8 суррогатный код" + at
        if b == 0xF0:
            lo = 0x90
        if b == 0xF4:
            hi, fault = 0x8F, "последовательность UTF-8 со значением больше U+10FFFF" + at
        for k in range(1, need + 1):
            seq = data[i:i + k]
            def named(genitive):
                s = ("ведущего байта " if genitive else "ведущим байтом ") + hex_(seq[0])
                if len(seq) == 2:
                    s += " и байта продолжения" if genitive else " и байтом продолжения"
                elif len(seq) > 2:
                    s += " и байтов продолжения" if genitive else " и байтами продолжения"
                return s + "".join(" " + hex_(c) for c in seq[1:])
            if i + k >= n:
                return ("последовательность UTF-8%s обрывается в конце файла после %s"
                        % (at, named(True)))
            c = data[i + k]
            if c < 0x80 or c > 0xBF:
                return "неполная последовательность UTF-8%s: за %s следует %s" % (
                    at, named(False), hex_(c))
            if k == 1 and not lo <= c <= hi:
                return fault
        i += need + 1
    return None


def normalised(data):
    return data.replace(b"\r\n", b"\n").replace(b"\r", b"\n")


class Table:
    def __init__(self, folder):
        self.folder = folder
        self.rows = []

    def path(self, name):
        return os.path.join(self.folder, name)

    def add(self, name, path, how, expect, detail=""):
        self.rows.append((name, path, how, expect, detail))

    def file(self, name, data, hows=("start",), pending=False):
        path = self.path(name)
        with open(path, "wb") as f:
            f.write(data)
        error = utf8_error(data)
        for how in hows:
            if error is None:
                want = self.path(name + ".saved")
                with open(want, "wb") as f:
                    f.write(normalised(data))
                self.add(name, path, how, "doc", want)
            else:
                self.add(name, path, how, "pending" if pending else "box", LOAD + error)


def write(folder, source, quick):
    t = Table(folder)
    both = ("start", "open")
    # Things that are not regular files.
    fifo = t.path("fifo")
    os.mkfifo(fifo)
    not_regular = LOAD + "это не обычный файл, а устройство, канал или сокет"
    t.add("fifo", fifo, "start", "box", not_regular)
    t.add("fifo", fifo, "open", "box", not_regular)
    folder_path = t.path("a_folder")
    os.mkdir(folder_path)
    # Through Open a folder is never chosen: the dialog goes into it.
    t.add("folder", folder_path, "start", "box", LOAD + "это папка, а не файл")
    t.add("dev_zero", "/dev/zero", "start", "box", not_regular)
    t.add("dev_zero", "/dev/zero", "open", "box", not_regular)
    sock = t.path("socket")
    s = socket.socket(socket.AF_UNIX)
    s.bind(sock)  # the file stays after the process ends
    s.close()
    t.add("socket", sock, "start", "box", not_regular)
    t.add("socket", sock, "open", "box", not_regular)
    sparse = t.path("sparse")
    with open(sparse, "wb") as f:
        f.truncate((2 << 30) + 4096)
    too_large = LOAD + "файл слишком велик: редактировать можно только файлы меньше 2 ГБ"
    t.add("sparse_over_2gb", sparse, "start", "box", too_large)
    t.add("sparse_over_2gb", sparse, "open", "box", too_large)
    loop = t.path("loop")
    os.symlink(loop + "2", loop)
    os.symlink(loop, loop + "2")
    t.add("symlink_loop", loop, "start", "silent")
    t.add("missing", t.path("missing.txt"), "start", "silent")
    long_path = folder + "/" + "/".join(["d" * 200] * 19)
    long_path += "/" + "f" * (4000 - len(long_path))
    t.add("path_of_4000_characters", long_path, "start", "silent")

    # A file that changes while it is read (the driver appends to it or cuts it shortly after
    # the start): large enough for the change to land inside the read, in short lines so that
    # what is shown when the read ends first is laid out at once.
    changed = LOAD + "файл изменился, пока его читали"
    for how in ("grow", "shrink"):
        path = t.path("changing_" + how)
        with open(path, "wb") as f:
            f.write(b"0123456789abcde\n" * (12 * MIB))
        t.add("changing_" + how, path, "start", how, changed)

    # Bytes.
    for name, bad in [("stray_continuation", b"\x80"), ("invalid_byte_c0", b"\xc0\x80"),
                      ("invalid_byte_ff", b"\xff"), ("incomplete_2", b"\xd0\x41"),
                      ("incomplete_3", b"\xe2\x82\x41"), ("incomplete_4", b"\xf0\x9f\x98\x41"),
                      ("overlong", b"\xe0\x80\x80"), ("surrogate", b"\xed\xa0\x80"),
                      ("above_max", b"\xf4\x90\x80\x80")]:
        t.file("start_" + name, bad + b" rest\n", both if name == "surrogate" else ("start",))
        if quick and name not in ("incomplete_3", "surrogate"):
            continue
        # Across the edge of the first 1 MiB block: the sequence's first byte is the block's
        # last (two before it for the four-byte ones).
        lead = MIB - (2 if len(bad) == 4 else 1)
        t.file("edge_" + name, b"a" * lead + bad + b" rest\n")
    t.file("start_truncated", b"\xe2\x82")
    t.file("edge_truncated", b"a" * (MIB - 1) + b"\xe2\x82")
    # A lead byte before the block's end followed by another lead, judged as the whole file is.
    t.file("edge_lead_after_lead", b"a" * (MIB - 2) + b"\xd1\xed\x80\x80")
    t.file("nul_bytes", b"a\x00b\x00\x00\nc\x00", both)
    t.file("bom_alone", b"\xef\xbb\xbf")
    t.file("empty", b"", both)
    t.file("crlf_and_cr", b"one\r\ntwo\rthree\n\xd0\xb4\xd0\xb0\r\n")
    t.file("line_of_1_2_mb", b"word " * 240000 + "слово".encode() + b"\n")

    # Real files, mutated.
    rng = random.Random(19)
    real = []
    for sub in ("README.md", "app", "editor", "document", "tests/e2e"):
        p = os.path.join(source, sub)
        if os.path.isfile(p):
            real.append(p)
        elif os.path.isdir(p):
            real += sorted(os.path.join(p, f) for f in os.listdir(p)
                           if os.path.isfile(os.path.join(p, f)))
    real = [p for p in real if os.path.getsize(p) < 200000]
    for k in range(5 if quick else 50):
        data = bytearray(open(rng.choice(real), "rb").read())
        for _ in range(rng.randint(1, 4)):
            op = rng.randrange(6)
            at = rng.randrange(len(data) + 1)
            if op == 0 and data:  # flip a bit
                at = min(at, len(data) - 1)
                data[at] ^= 1 << rng.randrange(8)
            elif op == 1:  # insert random bytes
                data[at:at] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 4)))
            elif op == 2:  # cut a stretch
                del data[at:at + rng.randint(1, 64)]
            elif op == 3:  # line breaks of another platform
                data[at:at] = rng.choice([b"\r\n", b"\r", b"\r\r\n"])
            elif op == 4:  # a valid character of many bytes
                data[at:at] = rng.choice(["é", "Ж", "€", "😀", "\u2028", "\u0301", "\ufeff"]).encode()
            else:  # duplicate a stretch
                data[at:at] = data[at:at + rng.randint(1, 200)]
        t.file("mutated_%02d" % k, bytes(data))
    return t.rows


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    rows = write(argv[0], argv[1], len(argv) > 2 and argv[2] == "quick")
    for row in rows:
        print("\t".join(row))


if __name__ == "__main__":
    main(sys.argv[1:])
