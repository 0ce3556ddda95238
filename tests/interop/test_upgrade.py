"""Old data directories (versions 3 and 4) written by another tool (python-dbf), upgraded by
plrtool: fields in another order, other widths and extra fields, file names in other cases,
Windows-1252 text, empty dates and deleted records. The upgraded tables are read back with
dbfread and python-dbf, and their indexes walked by Perl's index_dump.

Usage: /usr/bin/python3 test_upgrade.py PLRTOOL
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

# The old tables under names in cases of their own, each with a field PLR does not read.
OLD_TABLES = {
    "INC3.DBF": "INCAMT N(12,2); NOTE C(20); INCDATE D; FOLNO N(6,0); INCDESC C(40); INCIMP L",
    "exp3.dbf": "EMEMO C(35); AMOUNT N(11,2); CHECKNO N(10,0); PAYTO C(40); REF C(5); "
                "FOLNO N(5,0); ACCNO N(5,0); EXPDATE D",
    "ACC.DBF": "ACDESC C(30); RANK N(2,0); ACDED L; ACCNO N(4,0)",
    "folder.DBF": "FOLNAME C(30); FOLNO N(4,0); OPENED D",
}

WORDS = ["Café", "Mowing", "Hedges", "Crème", "Straße", "Señor Núñez", "Mulch", "Fuel €",
         "Gravel", "Zoë's yard", "Leaves", "Snow"]


def generate(rng):
    """Records of each old table (dicts by lower-case field name) and the record numbers
    to mark deleted."""
    day0 = datetime.date(2004, 3, 1)

    def words(width=30):
        return " ".join(rng.sample(WORDS, 3))[:width]

    data = {
        "INC3.DBF": [{"incdate": None if n % 11 == 5 else day0 + datetime.timedelta(days=n),
                      "incdesc": words(40), "incamt": round(rng.uniform(0, 99999.99), 2),
                      "folno": rng.randint(1, 6), "incimp": rng.random() < 0.3,
                      "note": "old"} for n in range(120)],
        "exp3.dbf": [{"expdate": None if n % 13 == 4 else day0 + datetime.timedelta(days=n),
                      "checkno": rng.randint(0, 99999999), "accno": rng.randint(1, 9),
                      "folno": rng.randint(1, 6), "payto": words(), "ememo": words(),
                      "amount": round(rng.uniform(-999.99, 99999.99), 2), "ref": "x"}
                     for n in range(90)],
        "ACC.DBF": [{"accno": n, "acdesc": words(), "acded": n % 2 == 0, "rank": n}
                    for n in range(1, 10)],
        "folder.DBF": [{"folno": n, "folname": words(), "opened": day0} for n in range(1, 7)],
    }
    deleted = {name: {n for n in range(1, len(rows) + 1) if n % 7 == 2}
               for name, rows in data.items()}
    return data, deleted


def write_old_tables(directory, data, deleted):
    import dbf
    for name, layout in OLD_TABLES.items():
        stem = name.split(".")[0]
        t = dbf.Table(os.path.join(directory, stem), layout, dbf_type="db3",
                      codepage="cp1252")
        t.open(dbf.READ_WRITE)
        try:
            for row in data[name]:
                t.append(row)
            for number in deleted[name]:
                with t[number - 1] as record:
                    dbf.delete(record)
        finally:
            t.close()
        # python-dbf names the file itself; give it the case of the old program's files.
        os.rename(os.path.join(directory, stem + ".dbf"), os.path.join(directory, name))


def live(name, data, deleted):
    return [row for n, row in enumerate(data[name], start=1) if n not in deleted[name]]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def dbfread_live(path):
    records, _ = xt.dbfread_records(path)
    return records


def money(value):
    return xt.value_from_python("N", round(value, 2))


class Upgraded(xt.Checks, unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="plr-interop-")
        cls.dir = os.path.join(cls.scratch.name, "books")
        cls.old = os.path.join(cls.scratch.name, "old")
        os.makedirs(cls.old)
        cls.tool = xt.Plrtool(PLRTOOL, cls.dir)
        cls.tool.run("init", "--sample")
        cls.settings = read_bytes(xt.file_named(cls.dir, "PLR1.dbf"))
        cls.data, cls.deleted = generate(random.Random(1987))
        write_old_tables(cls.old, cls.data, cls.deleted)
        cls.today = datetime.date.today().strftime("%Y%m%d")
        cls.result = cls.tool.run("upgrade", cls.old, "--yes")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_reports_what_it_did(self):
        self.assertEqual(
            self.result.stdout.decode(),
            "Warning: All previously entered data will be overwritten\n"
            f"Converted the data in {self.old}: "
            f"{len(live('INC3.DBF', self.data, self.deleted))} income and "
            f"{len(live('exp3.dbf', self.data, self.deleted))} expense records; "
            "rebuilt the index files and packed the tables.\n")

    def test_income_converted_with_account_1_and_no_deleted_record(self):
        expected = [{"INCACC": 1,
                     "INCDATE": row["incdate"].strftime("%Y%m%d") if row["incdate"]
                     else self.today,
                     "INCDESC": row["incdesc"][:30].rstrip(" "),
                     "INCAMT": money(row["incamt"]), "FOLNO": row["folno"],
                     "INCIMP": row["incimp"], "ARCHIVE": False}
                    for row in live("INC3.DBF", self.data, self.deleted)]
        found = [{k: (int(v) if k in ("INCACC", "FOLNO") else v) for k, v in r.items()}
                 for r in dbfread_live(self.table_path("INC5"))]
        self.assertEqual(found, expected)

    def test_expenses_converted_and_no_deleted_record(self):
        expected = [{"EXPDATE": row["expdate"].strftime("%Y%m%d") if row["expdate"]
                     else self.today,
                     "CHECKNO": row["checkno"], "ACCNO": row["accno"], "FOLNO": row["folno"],
                     "PAYTO": row["payto"], "AMOUNT": money(row["amount"]),
                     "EMEMO": row["ememo"], "ARCHIVE": False}
                    for row in live("exp3.dbf", self.data, self.deleted)]
        found = [{k: (int(v) if k in ("CHECKNO", "ACCNO", "FOLNO") else v)
                  for k, v in r.items()} for r in dbfread_live(self.table_path("EXP5"))]
        self.assertEqual(found, expected)

    def test_accounts_and_folders_are_the_old_files_without_their_deleted_records(self):
        for old, table in (("ACC.DBF", "ACC"), ("folder.DBF", "FOLDER")):
            with self.subTest(table=table):
                path = self.table_path(table)
                self.assertEqual([f.name for f in xt.dbf_fields(path)],
                                 [f.name for f in xt.dbf_fields(os.path.join(self.old, old))])
                self.assertEqual(
                    dbfread_live(path),
                    [{k.upper(): xt.value_from_python(f.type, row[k.lower()])
                      for k, f in ((f.name, f) for f in xt.dbf_fields(path))}
                     for row in live(old, self.data, self.deleted)])

    def test_one_income_account(self):
        self.assertEqual(dbfread_live(self.table_path("ACCI")),
                         [{"ACCNO": 1, "ACDESC": "Ordinary Income", "ACDED": True}])

    def test_one_file_per_table_and_settings_untouched(self):
        names = sorted(n.lower() for n in os.listdir(self.dir) if n.lower().endswith(".dbf"))
        self.assertEqual(names, ["acc.dbf", "acci.dbf", "exp5.dbf", "folder.dbf", "inc5.dbf",
                                 "plr1.dbf"])
        self.assertEqual(read_bytes(xt.file_named(self.dir, "PLR1.dbf")), self.settings)

    def test_check_passes_and_readers_agree(self):
        self.tool.run("check")
        for table in ("ACC", "ACCI", "FOLDER", "EXP5", "INC5"):
            with self.subTest(table=table):
                self.assert_dump_matches_readers(table)

    def test_indexes_walked_in_key_order(self):
        for tag in xt.TAGS:
            with self.subTest(tag=tag.name):
                self.assert_index_matches_table(tag)


class DamagedOldTable(unittest.TestCase):

    def test_a_cut_income_table_leaves_the_tables_as_they_were(self):
        with tempfile.TemporaryDirectory(prefix="plr-interop-") as scratch:
            books = os.path.join(scratch, "books")
            old = os.path.join(scratch, "old")
            os.makedirs(old)
            tool = xt.Plrtool(PLRTOOL, books)
            tool.run("init", "--sample")
            data, deleted = generate(random.Random(7))
            write_old_tables(old, data, deleted)
            income = os.path.join(old, "INC3.DBF")
            os.truncate(income, os.path.getsize(income) - 100)
            tables = {name: read_bytes(os.path.join(books, name))
                      for name in os.listdir(books) if name.lower().endswith(".dbf")}
            result = tool.run("upgrade", old, "--yes", check=False)
            self.assertEqual(result.returncode, 1)
            self.assertIn("Upgrade Failed . . INC3.DBF is damaged", result.stderr.decode())
            self.assertEqual({name: read_bytes(os.path.join(books, name)) for name in tables},
                             tables)
            tool.run("check")


def main():
    global PLRTOOL
    if len(sys.argv) < 2:
        sys.exit("usage: test_upgrade.py PLRTOOL [unittest arguments]")
    xt.require_tools()
    PLRTOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
