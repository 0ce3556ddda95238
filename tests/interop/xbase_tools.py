"""Helpers shared by the interoperability tests: plrtool, the other xBase readers
(dbfread, python-dbf, Perl's index_dump) and the Clipper key forms computed
independently of plrtool, so that each side can be compared with the others.

Run by Debian's /usr/bin/python3: the python3-dbf and python3-dbfread packages are
not visible to a pyenv or venv interpreter.
"""

import csv
import decimal
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from typing import Callable

SKIP = 77  # CTest SKIP_RETURN_CODE of the interoperability tests

INDEX_DUMP = shutil.which("index_dump") or "/usr/bin/index_dump"
NOT_DELETED = ".NOT. DELETED()"
TABLES = ("ACC", "ACCI", "FOLDER", "EXP5", "INC5", "PLR1")


def require_tools():
    """Exits with SKIP when a reader the tests rely on is not installed."""
    missing = []
    for module in ("dbf", "dbfread"):
        try:
            __import__(module)
        except ImportError:
            missing.append(f"python module {module} (Debian python3-{module})")
    if not os.access(INDEX_DUMP, os.X_OK):
        missing.append("index_dump (Debian libdbd-xbase-perl)")
    if missing:
        print("SKIP: missing " + ", ".join(missing))
        sys.exit(SKIP)


# --- plrtool ------------------------------------------------------------------------


class Plrtool:
    def __init__(self, path, data_dir):
        self.path = path
        self.data_dir = str(data_dir)

    def run(self, *args, check=True):
        result = subprocess.run(
            [self.path, "--dir", self.data_dir, *args],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
        if check and result.returncode != 0:
            raise AssertionError(
                f"plrtool {' '.join(args)} exited with {result.returncode}\n"
                f"stdout:\n{result.stdout.decode(errors='replace')}\n"
                f"stderr:\n{result.stderr.decode(errors='replace')}")
        return result

    def dump(self, table):
        """Header (field names, upper-cased, without the deleted column) and rows
        (deleted flag, list of field texts) of `plrtool dump`."""
        text = self.run("dump", table).stdout.decode("utf-8")
        rows = list(csv.reader(io.StringIO(text, newline="")))
        if not rows or not rows[0] or rows[0][0].lower() != "deleted":
            raise AssertionError(f"dump {table}: no header starting with 'deleted':\n{text}")
        header = [name.upper() for name in rows[0][1:]]
        records = []
        for row in rows[1:]:
            if len(row) != len(header) + 1 or row[0] not in ("", "*"):
                raise AssertionError(f"dump {table}: malformed row {row!r}")
            records.append((row[0] == "*", row[1:]))
        return header, records


# --- values, normalised so that every reader's output compares equal ---------------


def value_from_text(field_type, text):
    """A field as plrtool dump prints it."""
    text = text.strip() if field_type != "C" else text.rstrip(" ")
    if field_type == "C":
        return text
    if field_type == "N":
        return decimal.Decimal(text) if text else None
    if field_type == "D":
        return text.replace("-", "")
    if field_type == "L":
        if text[:1].upper() in ("T", "Y"):
            return True
        if text[:1].upper() in ("F", "N"):
            return False
        return None
    raise AssertionError(f"unexpected field type {field_type}")


def value_from_python(field_type, value):
    """A field as dbfread or python-dbf returns it."""
    if field_type == "C":
        return (value or "").rstrip(" ")
    if field_type == "N":
        return None if value is None else decimal.Decimal(str(value))
    if field_type == "D":
        if not value:
            return ""
        return f"{value.year:04d}{value.month:02d}{value.day:02d}"
    if field_type == "L":
        return None if value is None else bool(value)
    raise AssertionError(f"unexpected field type {field_type}")


@dataclass
class Field:
    name: str
    type: str
    length: int
    decimals: int


@dataclass
class Record:
    recno: int
    deleted: bool
    values: dict  # upper-case field name -> normalised value


def dbf_fields(path):
    """Field descriptors as dbfread reads them from the table header."""
    import dbfread
    table = dbfread.DBF(str(path), encoding="cp1252", load=False)
    return [Field(f.name.upper(), f.type, f.length, f.decimal_count) for f in table.fields]


def dbfread_records(path):
    """Live and deleted records as dbfread sees them, each in record order (dbfread keeps
    the two apart, so record numbers are not known here)."""
    import dbfread
    table = dbfread.DBF(str(path), encoding="cp1252", load=True)
    types = {f.name.upper(): f.type for f in table.fields}

    def normalise(raw):
        return {name.upper(): value_from_python(types[name.upper()], value)
                for name, value in raw.items()}

    return [normalise(r) for r in table.records], [normalise(r) for r in table.deleted]


def pydbf_records(path):
    """Every record in record order with its deleted flag, as python-dbf reads it."""
    import dbf
    types = {f.name: f.type for f in dbf_fields(path)}
    # A language byte of 0 (dBASE III had none) would make python-dbf read text as ASCII.
    table = dbf.Table(str(path), codepage="cp1252")
    table.open(dbf.READ_ONLY)
    try:
        names = [name.upper() for name in table.field_names]
        records = []
        for number, record in enumerate(table, start=1):
            values = {name: value_from_python(types[name], record[name.lower()])
                      for name in names}
            records.append(Record(number, bool(dbf.is_deleted(record)), values))
        return records
    finally:
        table.close()


def dump_records(tool, table, fields):
    header, rows = tool.dump(table)
    types = {f.name: f.type for f in fields}
    unknown = [name for name in header if name not in types]
    if unknown:
        raise AssertionError(f"dump {table}: columns {unknown} are no fields of the table")
    return header, [
        Record(number, deleted,
               {name: value_from_text(types[name], text) for name, text in zip(header, texts)})
        for number, (deleted, texts) in enumerate(rows, start=1)]


# --- Clipper keys -------------------------------------------------------------------


def clipper_str(value, width, decimals=0):
    """STR(value, width, decimals): right-aligned, '*' filled when it does not fit."""
    number = decimal.Decimal(value or 0).quantize(
        decimal.Decimal(1).scaleb(-decimals), rounding=decimal.ROUND_HALF_UP)
    text = f"{number:{width}.{decimals}f}"
    return "*" * width if len(text) > width else text


def numeric_key(value, width, decimals):
    """Key of an index over a bare numeric field: zero-filled, negatives complemented."""
    text = clipper_str(value, width, decimals)
    text = "0" * (len(text) - len(text.lstrip(" "))) + text.lstrip(" ")
    if "-" not in text:
        return text
    return "".join(chr(0x5C - ord(c)) for c in text.replace("-", "0"))


def dtos(text):
    """DTOS of a date given as yyyymmdd text ('' for an empty date)."""
    return text if text else " " * 8


@dataclass
class Tag:
    table: str
    name: str
    expression: str
    # record values, table fields by name -> key text
    key: Callable[[dict, dict], str]
    # An index over a bare numeric field is also walked with numbers decoded from keys.
    numeric_field: str = ""


def _acc(field):
    return lambda v, f: clipper_str(v[field], 4)


TAGS = [
    Tag("ACC", "AccTag", "STR(ACCNO, 4)", _acc("ACCNO")),
    Tag("ACCI", "AccITag", "STR(ACCNO, 4)", _acc("ACCNO")),
    Tag("FOLDER", "FolTag", "FOLNO",
        lambda v, f: numeric_key(v["FOLNO"], f["FOLNO"].length, f["FOLNO"].decimals),
        numeric_field="FOLNO"),
    Tag("EXP5", "EDate", "DTOS(EXPDATE) + STR(ACCNO,4)",
        lambda v, f: dtos(v["EXPDATE"]) + clipper_str(v["ACCNO"], 4)),
    Tag("EXP5", "EAcc", "STR(ACCNO,4) + DTOS(EXPDATE)",
        lambda v, f: clipper_str(v["ACCNO"], 4) + dtos(v["EXPDATE"])),
    Tag("INC5", "IncDate", "DTOS(INCDATE)", lambda v, f: dtos(v["INCDATE"])),
    Tag("INC5", "IncAcc", "Str(IncAcc,4,0)+DTOS(INCDATE)",
        lambda v, f: clipper_str(v["INCACC"], 4) + dtos(v["INCDATE"])),
]

GROUPS = {"ACC": "Acc", "ACCI": "AccI", "FOLDER": "Folder", "EXP5": "exp5", "INC5": "INC5"}


def expected_entries(tag, table_path):
    """(key, record number) of every live record in Clipper order: key bytes, then record
    number, computed from the table as python-dbf reads it."""
    fields = {f.name: f for f in dbf_fields(table_path)}
    entries = [(tag.key(r.values, fields), r.recno)
               for r in pydbf_records(table_path) if not r.deleted]
    return sorted(entries, key=lambda e: (e[0].encode("cp1252"), e[1]))


# --- .ntx files ---------------------------------------------------------------------


@dataclass
class NtxHeader:
    signature: int
    key_length: int
    expression: str
    condition: str


def read_ntx_header(path):
    with open(path, "rb") as f:
        head = f.read(1024)
    if len(head) < 1024:
        raise AssertionError(f"{path}: shorter than one header page")
    signature, = struct.unpack_from("<H", head, 0)
    key_length, = struct.unpack_from("<H", head, 14)
    expression = head[22:278].split(b"\0", 1)[0].decode("ascii")
    condition = head[282:538].split(b"\0", 1)[0].decode("ascii")
    return NtxHeader(signature, key_length, expression, condition)


def index_dump(path, dump_type):
    """(key text, record number) in index order as Perl's XBase::Index walks the file.
    It refuses signature 7 (FOR condition), so a copy with signature 6 is walked."""
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "walk.ntx")
        shutil.copyfile(path, copy)
        with open(copy, "r+b") as f:
            signature, = struct.unpack("<H", f.read(2))
            if signature == 7:
                f.seek(0)
                f.write(struct.pack("<H", 6))
        # index_dump prints nothing for an .ntx without a tag argument; any will do.
        result = subprocess.run([INDEX_DUMP, f"--type={dump_type}", copy, "x"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise AssertionError(f"index_dump {path} failed:\n{result.stderr.decode()}")
    entries = []
    for line in result.stdout.decode("cp1252").splitlines():
        key, recno = line.rsplit(" ", 1)
        entries.append((key, int(recno)))
    return entries


def file_named(directory, name):
    """The file in directory whose name matches, case ignored (None if there is none)."""
    for entry in os.listdir(directory):
        if entry.lower() == name.lower():
            return os.path.join(directory, entry)
    return None


# --- checks shared by both directions ------------------------------------------------


class Checks:
    """Mixin for unittest.TestCase: compares plrtool's view of a data directory with the
    other readers'. Needs self.tool (Plrtool) and self.dir."""

    maxDiff = 8000

    def table_path(self, table):
        path = file_named(self.dir, table + ".dbf")
        self.assertIsNotNone(path, f"{table}.dbf missing in {os.listdir(self.dir)}")
        return path

    def assert_dump_matches_readers(self, table):
        path = self.table_path(table)
        fields = dbf_fields(path)
        header, dumped = dump_records(self.tool, table, fields)
        self.assertTrue({f.name for f in fields} >= set(header))
        # The readers see every field; compare the ones plrtool prints.
        by_pydbf = [Record(r.recno, r.deleted, {n: r.values[n] for n in header})
                    for r in pydbf_records(path)]
        self.assertEqual(dumped, by_pydbf, f"{table}: plrtool dump vs python-dbf")
        live, deleted = dbfread_records(path)
        self.assertEqual([r.values for r in dumped if not r.deleted],
                         [{n: v[n] for n in header} for v in live],
                         f"{table}: live records, plrtool dump vs dbfread")
        self.assertEqual([r.values for r in dumped if r.deleted],
                         [{n: v[n] for n in header} for v in deleted],
                         f"{table}: deleted records, plrtool dump vs dbfread")
        return dumped

    def assert_index_matches_table(self, tag):
        ntx = os.path.join(self.dir, tag.name + ".ntx")
        self.assertTrue(os.path.exists(ntx), f"{tag.name}.ntx missing")
        header = read_ntx_header(ntx)
        self.assertEqual(
            (header.signature, header.expression, header.condition),
            (7, tag.expression, NOT_DELETED), f"{tag.name}.ntx header")
        expected = expected_entries(tag, self.table_path(tag.table))
        for key, _ in expected:
            self.assertEqual(len(key), header.key_length, f"{tag.name}: key {key!r}")
        walked = index_dump(ntx, "char")
        self.assertEqual(walked, expected, f"{tag.name}.ntx walked by index_dump")
        if tag.numeric_field:
            values = {r.recno: r.values[tag.numeric_field]
                      for r in pydbf_records(self.table_path(tag.table))}
            numbers = index_dump(ntx, "num")
            self.assertEqual([(decimal.Decimal(k), n) for k, n in numbers],
                             [(values[n] or 0, n) for _, n in expected],
                             f"{tag.name}.ntx walked with numeric keys")
        return walked

    def assert_group_files(self):
        for table, group in GROUPS.items():
            path = file_named(self.dir, group + ".cgp")
            self.assertIsNotNone(path, f"{group}.cgp missing")
            with open(path, "rb") as f:
                content = f.read()
            self.assertNotIn(b"\n", content.replace(b"\r\n", b""),
                             f"{group}.cgp: line ends other than CR LF")
            names = [line for line in content.decode("ascii").split("\r\n") if line]
            self.assertEqual(names, [t.name for t in TAGS if t.table == table],
                             f"{group}.cgp lists its tag files without extension")
