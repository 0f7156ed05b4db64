#!/usr/bin/env python3
"""Writes the module's binary resources from the readable tables beside it.

    generate_resources.py property_list.table OUT    -> "PIPL" bytes
    generate_resources.py --items TABLE OUT          -> bytes of a plain item list
    generate_resources.py --description FILE OUT     -> "EXVW" bytes

Integers are little-endian; a four-character code is a 32-bit integer whose
first character is the most significant byte, so its bytes come reversed.
"""

import shlex
import struct
import sys


class TableError(Exception):
    pass


def code_bytes(text, where):
    raw = text.encode("latin-1")
    if len(raw) != 4:
        raise TableError(f"{where}: a four-character code needs four characters: {text!r}")
    return struct.pack("<I", int.from_bytes(raw, "big"))


def integer(text):
    return int(text, 0)


def pad_to_4(data):
    return data + b"\0" * (-len(data) % 4)


class Items:
    """The items of one table line, consumed from the left."""

    def __init__(self, words, where):
        self.words = list(words)
        self.where = where

    def take(self):
        if not self.words:
            raise TableError(f"{self.where}: value missing")
        return self.words.pop(0)

    def encode(self, pad_texts):
        """Bytes of every item; with pad_texts each text gets at least one zero
        byte after its end, as the property list wants."""
        out = b""
        length = None
        while self.words:
            kind = self.take()
            if kind == "code":
                out += code_bytes(self.take(), self.where)
            elif kind == "chars":
                raw = self.take().encode("latin-1")
                if len(raw) != 4:
                    raise TableError(f"{self.where}: chars needs four characters")
                out += raw
            elif kind == "byte":
                out += struct.pack("<B", integer(self.take()))
            elif kind == "int16":
                value = integer(self.take())
                out += struct.pack("<H" if value > 0x7FFF else "<h", value)
            elif kind == "int32":
                value = integer(self.take())
                out += struct.pack("<I" if value > 0x7FFFFFFF else "<i", value)
            elif kind == "pstring":
                raw = self.take().encode("latin-1")
                if len(raw) > 255:
                    raise TableError(f"{self.where}: text longer than 255 bytes")
                out += bytes([len(raw)]) + raw + (b"\0" if pad_texts else b"")
            elif kind == "cstring":
                out += self.take().encode("latin-1") + b"\0" + (b"\0" if pad_texts else b"")
            elif kind == "bytes":
                while self.words and all(c in "0123456789abcdefABCDEF" for c in self.words[0]) and len(self.words[0]) == 2:
                    out += bytes([int(self.take(), 16)])
            elif kind == "length":
                length = integer(self.take())
            else:
                raise TableError(f"{self.where}: unknown item {kind!r}")
        return out, length

    def encode_checked(self, pad_texts):
        try:
            return self.encode(pad_texts)
        except (struct.error, ValueError) as error:
            raise TableError(f"{self.where}: {error}") from None


def table_lines(path):
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            words = shlex.split(line, comments=True)
            if words:
                yield words, f"{path}:{number}"


def property_list(path):
    vendor = None
    properties = []
    for words, where in table_lines(path):
        if words[0] == "vendor":
            vendor = code_bytes(words[1], where)
            continue
        if vendor is None:
            raise TableError(f"{where}: the vendor comes first")
        data, length = Items(words[1:], where).encode_checked(pad_texts=True)
        padded = pad_to_4(data)
        if length is not None:
            if length < len(data) or length % 4:
                raise TableError(f"{where}: stated length {length} does not hold {len(data)} bytes")
            padded = data + b"\0" * (length - len(data))
        properties.append(vendor + code_bytes(words[0], where) + struct.pack("<iI", 0, len(padded)) + padded)
    # signature 1, list version 0, property count
    return struct.pack("<hiI", 1, 0, len(properties)) + b"".join(properties)


def item_list(path):
    out = b""
    for words, where in table_lines(path):
        data, length = Items(words, where).encode_checked(pad_texts=False)
        if length is not None:
            raise TableError(f"{where}: no stated lengths in a plain item list")
        out += data
    return out


def description(path):
    with open(path, encoding="utf-8") as source:
        lines = [line.strip() for line in source]
    text = "\t".join(line for line in lines if line and not line.startswith("#"))
    raw = text.encode("latin-1")
    if b"\0" in raw or b"\n" in raw:
        raise TableError(f"{path}: a description is one line without zero bytes")
    return b"\xFD\xFF" + raw + b"\0"


def main(argv):
    modes = {"--items": item_list, "--description": description}
    if len(argv) == 3 and argv[0] in modes:
        build, source, target = modes[argv[0]], argv[1], argv[2]
    elif len(argv) == 2:
        build, source, target = property_list, argv[0], argv[1]
    else:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        data = build(source)
    except (TableError, ValueError, OSError) as error:
        print(f"generate_resources: {error}", file=sys.stderr)
        return 1
    with open(target, "wb") as out:
        out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
