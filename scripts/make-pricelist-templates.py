#!/usr/bin/python3
"""Writes the program's workbook templates of the price-list export (res/reports/_CEN*.xlsx).

The templates are data files like the reports: this script only saves typing them in a
spreadsheet program. Run it from the repository root after changing it and commit the
.xlsx files:  /usr/bin/python3 scripts/make-pricelist-templates.py
The tags the program fills are described in docs/report-format.md.
"""
import os
import sys

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.worksheet.properties import PageSetupProperties

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res", "reports")

H = "mtTiskHlavicka"
SHEET = "mtTiskSklady"
GROUP = "mtTiskSkupiny"
ITEM = "mtTiskZasoby"
MONEY = "[$-405]#,##0.00"  # Czech separators: 1 234,50

thin = Side(style="thin", color="A0A0A0")
heading_fill = PatternFill("solid", fgColor="DDE4EE")
group_fill = PatternFill("solid", fgColor="EEEEEE")


def tag(table, field):
    return "{{%s.%s}}" % (table, field)


def make(name, groups, columns, note, comment=False):
    """columns: list of (heading, field, width, is_money)."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Ceník"
    last = len(columns)
    last_col = ws.cell(row=1, column=last).column_letter

    def merged_row(row, text, font, fill=None, height=None):
        ws.cell(row=row, column=1, value=text).font = font
        ws.cell(row=row, column=1).alignment = Alignment(vertical="center")
        if fill:
            for c in range(1, last + 1):
                ws.cell(row=row, column=c).fill = fill
        ws.merge_cells("A%d:%s%d" % (row, last_col, row))
        if height:
            ws.row_dimensions[row].height = height

    # The firm's header.
    merged_row(1, tag(H, "NadpisCen"), Font(name="Arial", size=16, bold=True), height=24)
    merged_row(2, tag(H, "DodNazev"), Font(name="Arial", size=11, bold=True))
    merged_row(3, "%s, %s %s" % (tag(H, "DodUlice"), tag(H, "DodPSC"), tag(H, "DodMisto")),
               Font(name="Arial", size=9))
    merged_row(4, "IČO: %s   DIČ: %s   tel.: %s   e-mail: %s   %s" %
               (tag(H, "DodICO"), tag(H, "DodDIC"), tag(H, "DodTel"), tag(H, "DodEmail"),
                tag(H, "DodWWW")), Font(name="Arial", size=9))
    # Column headings (repeated on every printed page).
    for i, (heading, _field, width, money) in enumerate(columns, start=1):
        cell = ws.cell(row=6, column=i, value=heading)
        cell.font = Font(name="Arial", size=9, bold=True)
        cell.fill = heading_fill
        cell.border = Border(top=thin, bottom=thin)
        cell.alignment = Alignment(horizontal="right" if money else "left", wrap_text=True)
        ws.column_dimensions[cell.column_letter].width = width
    row = 7
    # The sheet's name, then each group as a headed section.
    merged_row(row, tag(SHEET, "Nazev"), Font(name="Arial", size=12, bold=True), height=20)
    row += 1
    if groups:
        merged_row(row, tag(GROUP, "Nazev"), Font(name="Arial", size=10, bold=True),
                   fill=group_fill)
        row += 1
    for i, (_heading, field, _width, money) in enumerate(columns, start=1):
        text = tag(ITEM, field)
        if comment and field == "Popis":
            text += "{{!%s.Poznamka}}" % ITEM
        cell = ws.cell(row=row, column=i, value=text)
        cell.font = Font(name="Arial", size=9)
        cell.border = Border(bottom=Side(style="hair", color="C0C0C0"))
        if money:
            cell.number_format = MONEY
            cell.alignment = Alignment(horizontal="right", vertical="center")
        else:
            cell.alignment = Alignment(vertical="center")
    row += 1
    if note:
        merged_row(row, tag(ITEM, "Poznamka"), Font(name="Arial", size=8, italic=True))
        ws.cell(row=row, column=1).alignment = Alignment(wrap_text=True, vertical="top")
        row += 1
    # A free line closes each group (or each sheet without groups).
    ws.cell(row=row, column=1, value="{{/%s}}" % (GROUP if groups else SHEET))
    row += 1
    ws.cell(row=row + 1, column=1, value="Ceny jsou uvedeny v Kč.").font = Font(
        name="Arial", size=8, italic=True)

    ws.freeze_panes = "A7"
    ws.print_title_rows = "6:6"
    ws.print_area = "A1:%s%d" % (last_col, row + 1)
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws.page_setup.orientation = "landscape" if last > 5 else "portrait"
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    ws.sheet_properties.pageSetUpPr = PageSetupProperties(fitToPage=True)
    ws.page_margins.left = ws.page_margins.right = 0.5
    ws.page_margins.top = ws.page_margins.bottom = 0.6
    ws.oddFooter.center.text = "Strana &P z &N"
    ws.oddFooter.center.size = 8
    ws.print_options.horizontalCentered = True
    wb.save(os.path.join(OUT, name + ".xlsx"))


def standard(with_vat_note=False):
    return [("Popis", "Popis", 46, False), ("Katalog", "Katalog", 16, False),
            ("MJ", "TextMJ", 6, False), ("Cena bez DPH", "PrCenaBDPH", 14, True),
            ("Cena s DPH", "PrCenaSDPH", 14, True)]


def dealer(n):
    cols = [("Popis", "Popis", 46 if n == 4 else 40, False)]
    for i in range(1, n + 1):
        cols.append((tag(H, "Nadpis%d" % i), "Cena%d" % i, 13, True))
    return cols


def main():
    os.makedirs(OUT, exist_ok=True)
    for groups, suffix in ((True, "SK"), (False, "")):
        make("_CEN" + suffix, groups, standard(), note=False)
        make("_CEN" + suffix + "P", groups, standard(), note=True)
        make("_CEN" + suffix + "P2", groups, standard(), note=False, comment=True)
        for n in (4, 6):
            make("_CEND%d%s" % (n, suffix), groups, dealer(n), note=False)
            make("_CEND%d%sP" % (n, suffix), groups, dealer(n), note=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
