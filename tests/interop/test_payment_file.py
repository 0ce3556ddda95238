"""A payment file written by another tool (python-dbf), imported by plrtool: its fields in
an order of their own among fields the import does not read, Windows-1252 text, an invoice
number with blanks around it, and a deleted record, which is a voided payment. The file is
only read.

Usage: /usr/bin/python3 test_payment_file.py PLRTOOL
"""

import datetime
import hashlib
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xbase_tools as xt  # noqa: E402

PLRTOOL = None

LAYOUT = "NOTE C(20); IVNO C(10); CUSTNO N(6,0); PDATE D; PAID L; PAMT N(12,2)"

PAYMENTS = [  # (date, amount, invoice, deleted)
    (datetime.date(2026, 1, 1), 150.00, "  1042 ", False),
    (datetime.date(2025, 12, 31), 99.00, "1041", False),
    (datetime.date(2026, 2, 14), 75.50, "Nº 7", False),
    (datetime.date(2026, 2, 15), 500.00, "1050", True),
    (datetime.date(2026, 3, 31), 0.05, "1051", False),
    (datetime.date(2026, 4, 1), 12.00, "1052", False),
]


def write_payments(path):
    import dbf
    table = dbf.Table(path, LAYOUT, dbf_type="db3", codepage="cp1252")
    table.open(dbf.READ_WRITE)
    try:
        for number, (date, amount, invoice, deleted) in enumerate(PAYMENTS):
            table.append({"note": "paid by cheque", "ivno": invoice, "custno": 300 + number,
                          "pdate": date, "paid": True, "pamt": amount})
            if deleted:
                with table[-1] as record:
                    dbf.delete(record)
    finally:
        table.close()


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class PaymentFileOfAnotherTool(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="plr-interop-")
        self.books = os.path.join(self.scratch.name, "books")
        self.lumbo = os.path.join(self.scratch.name, "lumbo")
        os.mkdir(self.lumbo)
        self.payments = os.path.join(self.lumbo, "PMT.DBF")
        write_payments(self.payments)
        self.tool = xt.Plrtool(PLRTOOL, self.books)
        self.tool.run("init")
        self.tool.run("account", "add", "--kind", "I", "3", "Sales")
        self.tool.run("folder", "add", "Shop")

    def tearDown(self):
        self.scratch.cleanup()

    def test_the_live_payments_of_the_range_become_income(self):
        before = digest(self.payments)
        for _ in range(2):  # the second import replaces the first
            self.tool.run("import-payments", "--file", self.lumbo, "--from", "2026-01-01",
                          "--through", "2026-03-31", "--account", "3", "--folder", "1",
                          "--yes")
        listed = self.tool.run("income", "list", "--csv").stdout.decode("utf-8")
        self.assertEqual(listed.splitlines(), [
            "Date,Folder,Amount,Description,RecNo",
            "1/1/26,1,150.00,Payment on Invoice #1042,4",
            "2/14/26,1,75.50,Payment on Invoice #Nº 7,5",
            "3/31/26,1,0.05,Payment on Invoice #1051,6",
        ])
        self.assertEqual(digest(self.payments), before)
        self.tool.run("check")

    def test_the_dry_run_counts_what_would_change(self):
        asked = self.tool.run("import-payments", "--file", self.payments, "--from",
                              "2026-01-01", "--through", "2026-03-31", "--account", "3",
                              "--folder", "1", check=False)
        self.assertEqual(asked.returncode, 1)
        self.assertIn("this imports 3 payments dated 2026-01-01 through 2026-03-31",
                      asked.stderr.decode("utf-8"))
        self.assertEqual(self.tool.run("income", "list", "--csv").stdout.decode("utf-8"),
                         "Date,Folder,Amount,Description,RecNo\n")


def main():
    global PLRTOOL
    if len(sys.argv) < 2:
        sys.exit("usage: test_payment_file.py PLRTOOL [unittest arguments]")
    xt.require_tools()
    PLRTOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
