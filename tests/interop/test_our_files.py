"""Files written by plrtool, read by other xBase tools: dbfread and python-dbf must see the
same records and deleted flags as `plrtool dump`, and Perl's XBase::Index must walk every
index in Clipper key order over exactly the live records: after init, after another tool
marked records deleted, after plrtool's own edits and deletes, and after a pack.

Usage: /usr/bin/python3 test_our_files.py PLRTOOL
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xbase_tools as xt  # noqa: E402

PLRTOOL = None


class SampleScenario(xt.Checks):
    """Checks run on a data directory that each subclass prepares once."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="plr-interop-")
        cls.dir = cls.scratch.name
        cls.tool = xt.Plrtool(PLRTOOL, cls.dir)
        cls.tool.run("init", "--sample")
        cls.prepare()

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    @classmethod
    def prepare(cls):
        pass

    def test_tables_read_alike(self):
        for table in xt.TABLES:
            with self.subTest(table=table):
                self.assert_dump_matches_readers(table)

    def test_indexes_walked_in_key_order(self):
        for tag in xt.TAGS:
            with self.subTest(tag=tag.name):
                self.assert_index_matches_table(tag)

    def test_group_files(self):
        self.assert_group_files()

    def test_check_passes(self):
        self.tool.run("check")


def mark_every_third_deleted(path):
    """Marks records 2, 5, 8, ... deleted the way another dBASE program would."""
    import dbf
    table = dbf.Table(path)
    table.open(dbf.READ_WRITE)
    try:
        for number, record in enumerate(table, start=1):
            if number % 3 == 2:
                with record:
                    dbf.delete(record)
    finally:
        table.close()


class FreshSample(SampleScenario, unittest.TestCase):
    def test_sample_has_records(self):
        for table in xt.TABLES:
            with self.subTest(table=table):
                _, rows = self.tool.dump(table)
                self.assertGreater(len(rows), 0)


class SampleWithDeletedRecords(SampleScenario, unittest.TestCase):
    """Deleted records stay in the table, marked, and drop out of every index."""

    @classmethod
    def prepare(cls):
        for table in xt.TABLES[:-1]:
            mark_every_third_deleted(xt.file_named(cls.dir, table + ".dbf"))
        cls.tool.run("reindex")

    def test_deleted_records_present(self):
        for table in xt.TABLES[:-1]:
            with self.subTest(table=table):
                _, rows = self.tool.dump(table)
                flags = [deleted for deleted, _ in rows]
                self.assertEqual(flags, [n % 3 == 2 for n in range(1, len(rows) + 1)])


# Changes made through plrtool: text outside ASCII, cascaded deletes that leave records
# marked deleted in every table, and renumbering and merging that change keys in place.
EDITS = [
    ("account", "add", "--kind", "E", "7", "Café & Crème €"),
    ("folder", "add", "Señor Núñez Ltd"),
    ("folder", "delete", "2", "--yes"),
    ("account", "delete", "--kind", "I", "20", "--yes"),
    ("account", "edit", "--kind", "E", "10", "--number", "15", "--yes"),
    ("account", "edit", "--kind", "E", "20", "--number", "30", "--yes"),
    ("folder", "edit", "3", "--number", "9", "--yes"),
]


class EditedByPlrtool(SampleScenario, unittest.TestCase):
    """Indexes kept up to date record by record, never rebuilt."""

    @classmethod
    def prepare(cls):
        for edit in EDITS:
            cls.tool.run(*edit)

    def test_edits_left_deleted_records_and_windows_1252_text(self):
        for table in xt.TABLES[:-1]:
            with self.subTest(table=table):
                _, rows = self.tool.dump(table)
                self.assertTrue(any(deleted for deleted, _ in rows))
        with open(self.table_path("ACC"), "rb") as f:
            self.assertIn("Café & Crème €".encode("cp1252"), f.read())


class EditedAndPacked(SampleScenario, unittest.TestCase):
    """Pack removes the deleted records for good and renumbers the indexes."""

    @classmethod
    def prepare(cls):
        for edit in EDITS:
            cls.tool.run(*edit)
        cls.live_before = {}
        for table in xt.TABLES[:-1]:
            path = xt.file_named(cls.dir, table + ".dbf")
            cls.live_before[table] = [r.values for r in xt.pydbf_records(path) if not r.deleted]
        cls.tool.run("pack")

    def test_only_live_records_left(self):
        for table, live in self.live_before.items():
            with self.subTest(table=table):
                records = xt.pydbf_records(self.table_path(table))
                self.assertEqual([r.values for r in records], live)
                self.assertFalse(any(r.deleted for r in records))


def main():
    global PLRTOOL
    if len(sys.argv) < 2:
        sys.exit("usage: test_our_files.py PLRTOOL [unittest arguments]")
    xt.require_tools()
    PLRTOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
