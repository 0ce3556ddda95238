"""Tables written by another tool (python-dbf), read by plrtool: fields in another order,
other widths and extra fields, Windows-1252 text, deleted records, and enough records with
equal keys that the indexes plrtool builds span several levels.

Usage: /usr/bin/python3 test_their_files.py PLRTOOL
"""

import datetime
import os
import random
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xbase_tools as xt  # noqa: E402

PLRTOOL = None

# Field lists in an order and with widths of their own, each with a field PLR does not know.
LAYOUTS = {
    "ACC": "ACDESC C(40); NOTE C(12); ACDED L; ACCNO N(6,0)",
    "ACCI": "ACCNO N(5,0); RANK N(3,0); ACDED L; ACDESC C(35)",
    "FOLDER": "FOLNAME C(32); FOLNO N(4,0); OPENED D",
    "EXP5": "AMOUNT N(12,2); EMEMO C(40); PAYTO C(35); ARCHIVE L; FOLNO N(5,0); "
            "ACCNO N(5,0); CHECKNO N(10,0); EXPDATE D; REF C(8)",
    "INC5": "ARCHIVE L; INCIMP L; FOLNO N(6,0); INCAMT N(11,2); INCDESC C(50); "
            "INCDATE D; INCACC N(4,0); SOURCE C(6)",
    "PLR1": "FONTNAME C(80); OWNER C(20); FONTSIZE N(4,0); FYDAY N(3,0); FYMONTH N(3,0)",
}

# Text with characters outside ASCII that Windows-1252 holds.
WORDS = ["Café", "Crème brûlée", "Rent", "Fuel €", "Straße", "Señor Núñez", "½ share",
         "Office", "Œuvre", "Zoë's", "Déjà vu", "Mail"]


def generate(rng):
    """Records for each table (dicts by lower-case field name) and the record numbers to
    mark deleted."""
    day0 = datetime.date(2025, 11, 20)

    def words():
        return " ".join(rng.sample(WORDS, 2))[:30]

    def accounts(count):
        return [{"accno": rng.choice([1, 2, 17, 40, 41, 999, 1000, 9999, rng.randint(1, 60)]),
                 "acdesc": words(), "acded": rng.random() < 0.5} for _ in range(count)]

    data = {
        "ACC": accounts(160),
        "ACCI": accounts(160),
        "FOLDER": [{"folno": rng.choice([-7, 0, 1, 12, 100, 9999, rng.randint(1, 80)]),
                    "folname": words()} for _ in range(160)],
        "EXP5": [{"expdate": day0 + datetime.timedelta(days=rng.randint(0, 70)),
                  "checkno": rng.randint(0, 99999999), "accno": rng.randint(1, 25),
                  "folno": rng.randint(1, 9), "payto": words(),
                  "amount": round(rng.uniform(-999.99, 999999.99), 2), "ememo": words(),
                  "archive": rng.random() < 0.2} for _ in range(400)],
        "INC5": [{"incacc": rng.randint(1, 25),
                  "incdate": day0 + datetime.timedelta(days=rng.randint(-400, 40)),
                  "incdesc": words(), "incamt": round(rng.uniform(0, 99999.99), 2),
                  "folno": rng.randint(1, 9), "incimp": rng.random() < 0.3,
                  "archive": rng.random() < 0.2} for _ in range(400)],
        "PLR1": [{"fyday": 1, "fymonth": 7, "fontname": "DejaVu Sans Mono", "fontsize": 10}],
    }
    # Dates at both ends of the century window, and a leap day.
    data["INC5"][0]["incdate"] = datetime.date(1990, 1, 31)
    data["INC5"][1]["incdate"] = datetime.date(2060, 12, 31)
    data["EXP5"][0]["expdate"] = datetime.date(2024, 2, 29)
    deleted = {table: {n for n in range(1, len(rows) + 1) if n % 7 == 3}
               for table, rows in data.items() if table != "PLR1"}
    return data, deleted


def write_tables(directory, data, deleted):
    import dbf
    for table, layout in LAYOUTS.items():
        t = dbf.Table(os.path.join(directory, table + ".dbf"), layout, dbf_type="db3",
                      codepage="cp1252")
        t.open(dbf.READ_WRITE)
        try:
            for row in data[table]:
                t.append(row)
            for number in deleted.get(table, ()):
                with t[number - 1] as record:
                    dbf.delete(record)
        finally:
            t.close()


class TheirFiles(xt.Checks):
    """Checks on tables python-dbf wrote; subclasses say what plrtool does to them first."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="plr-interop-")
        cls.dir = cls.scratch.name
        cls.tool = xt.Plrtool(PLRTOOL, cls.dir)
        cls.data, cls.deleted = generate(random.Random(1729))
        write_tables(cls.dir, cls.data, cls.deleted)
        cls.layouts = {t: xt.dbf_fields(os.path.join(cls.dir, t + ".dbf")) for t in LAYOUTS}
        cls.prepare()

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def written(self, table, keep_deleted):
        """(deleted, values by field name) of each record as written, in record order."""
        types = {f.name: f.type for f in self.layouts[table]}
        rows = []
        for number, row in enumerate(self.data[table], start=1):
            deleted = number in self.deleted.get(table, ())
            if deleted and not keep_deleted:
                continue
            values = {name: xt.value_from_python(types[name], row.get(name.lower()))
                      for name in types}
            rows.append((deleted, values))
        return rows

    def test_check_passes(self):
        self.tool.run("check")

    def test_tables_read_alike(self):
        for table in LAYOUTS:
            with self.subTest(table=table):
                self.assert_dump_matches_readers(table)

    def test_dump_shows_written_values(self):
        for table in LAYOUTS:
            with self.subTest(table=table):
                header, records = xt.dump_records(self.tool, table, self.layouts[table])
                expected = [(d, {n: v[n] for n in header})
                            for d, v in self.written(table, self.keeps_deleted)]
                self.assertEqual([(r.deleted, r.values) for r in records], expected)

    def test_layout_kept(self):
        for table, fields in self.layouts.items():
            with self.subTest(table=table):
                self.assertEqual(xt.dbf_fields(self.table_path(table)), fields)

    def test_indexes_walked_in_key_order(self):
        for tag in xt.TAGS:
            with self.subTest(tag=tag.name):
                walked = self.assert_index_matches_table(tag)
                live = len(self.written(tag.table, keep_deleted=False))
                self.assertEqual(len(walked), live)

    def test_group_files(self):
        self.assert_group_files()


class Reindexed(TheirFiles, unittest.TestCase):
    keeps_deleted = True

    @classmethod
    def prepare(cls):
        cls.tool.run("reindex")


class ReindexedAndPacked(TheirFiles, unittest.TestCase):
    keeps_deleted = False

    @classmethod
    def prepare(cls):
        cls.tool.run("reindex")
        cls.tool.run("pack")


def main():
    global PLRTOOL
    if len(sys.argv) < 2:
        sys.exit("usage: test_their_files.py PLRTOOL [unittest arguments]")
    xt.require_tools()
    PLRTOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
