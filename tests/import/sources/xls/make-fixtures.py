#!/usr/bin/env python3
"""Writes the small .xls workbooks the .xls reader's tests read.

The workbooks are made by LibreOffice's headless conversion from sources this
script writes (a flat OpenDocument sheet; an .xlsx through openpyxl for the
charts) as Excel 97-2003 (BIFF8). LibreOffice no longer writes Excel 5/95, so
Gnumeric's ssconvert turns those into BIFF5 (Excel 5/95) copies:

  mixed97.xls, mixed95.xls   texts (Czech, Greek, rich text), numbers, dates and
                             times, booleans, formulas with number, text, boolean,
                             error and empty results, merged cells, an empty header
                             cell, a gap of rows, twelve sheets
  charts97.xls, charts95.xls a sheet with an embedded chart and a chart sheet

Needs soffice (libreoffice-calc-nogui), ssconvert (gnumeric) and python3-openpyxl. Run from any folder:
  python3 tests/import/sources/xls/make-fixtures.py
The expected values in the tests were taken from python3-xlrd's reading of the
files this script wrote.
"""
import os
import shutil
import subprocess
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"')

STYLES = '''<office:automatic-styles>
<number:date-style style:name="N1"><number:day/><number:text>.</number:text><number:month/>
<number:text>.</number:text><number:year number:style="long"/></number:date-style>
<number:date-style style:name="N2"><number:day/><number:text>.</number:text><number:month/>
<number:text>.</number:text><number:year number:style="long"/><number:text> </number:text>
<number:hours/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
<number:time-style style:name="N3"><number:hours/><number:text>:</number:text>
<number:minutes number:style="long"/></number:time-style>
<number:number-style style:name="N4"><number:number number:decimal-places="2"
 number:min-integer-digits="1" number:grouping="true"/><number:text> Kč</number:text></number:number-style>
<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
<style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>
<style:style style:name="ce4" style:family="table-cell" style:data-style-name="N4"/>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="T2" style:family="text"><style:text-properties fo:color="#c00000"/></style:style>
</office:automatic-styles>'''


def text(value, markup=None):
    return ('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
            % (markup if markup is not None else escape(value)))


def number(value, style=None):
    s = ' table:style-name="%s"' % style if style else ''
    return ('<table:table-cell%s office:value-type="float" office:value="%r"><text:p>%r</text:p>'
            '</table:table-cell>' % (s, value, value))


def date(value, style='ce1'):
    return ('<table:table-cell table:style-name="%s" office:value-type="date" '
            'office:date-value="%s"><text:p>%s</text:p></table:table-cell>' % (style, value, value))


def time(value):
    return ('<table:table-cell table:style-name="ce3" office:value-type="time" '
            'office:time-value="%s"><text:p>%s</text:p></table:table-cell>' % (value, value))


def boolean(value):
    v = 'true' if value else 'false'
    return ('<table:table-cell office:value-type="boolean" office:boolean-value="%s">'
            '<text:p>%s</text:p></table:table-cell>' % (v, v))


def formula(expr):
    # No cached value: LibreOffice computes it when it loads the sheet.
    return '<table:table-cell table:formula="of:=%s"/>' % escape(expr, {'"': '&quot;'})


def merged(value, columns, rows):
    return ('<table:table-cell table:number-columns-spanned="%d" table:number-rows-spanned="%d" '
            'office:value-type="string"><text:p>%s</text:p></table:table-cell>'
            % (columns, rows, escape(value)) + '<table:covered-table-cell/>' * (columns - 1))


EMPTY = '<table:table-cell/>'
COVERED = '<table:covered-table-cell/>'


def row(*cells):
    return '<table:table-row>%s</table:table-row>' % ''.join(cells)


def sheet(name, rows):
    return '<table:table table:name="%s">%s</table:table>' % (escape(name), ''.join(rows))


def mixed_fods():
    cenik = [
        row(text('Kód'), text('Popis'), EMPTY, text('Cena'), text('Datum'), text('Skladem'),
            text('Výpočet')),
        row(number(1001), text('Šroub M6 žlutý'), EMPTY, number(12.5, 'ce4'), date('2024-01-31'),
            boolean(True), formula('[.A2]*2')),
        row(number(1002), text('', '<text:span text:style-name="T1">Matice</text:span> M6 '
                                   '<text:span text:style-name="T2">nerez</text:span>'),
            EMPTY, number(-3), date('2024-01-31T18:30:00', 'ce2'), boolean(False),
            formula('CONCATENATE([.B2];" / ";[.A2])')),
        row(number(1003), text('αβγ řeřicha'), EMPTY, number(123456789012), time('PT06H30M00S'),
            formula('[.D3]<0'), formula('1/0')),
        row(),  # a gap
        row(merged('Sloučeno přes tři sloupce', 3, 2), number(0.1), EMPTY, EMPTY,
            formula('NA()')),
        row(COVERED, COVERED, COVERED, number(1e15), EMPTY, EMPTY, formula('""')),
        row(number(1005), text('Poslední'), EMPTY, number(7), date('1999-12-31'),
            formula('[.A7]=1005'), formula('SUM([.D2:.D4])')),
    ]
    sheets = [sheet('Ceník', cenik)]
    for i in range(2, 13):
        sheets.append(sheet('List %d' % i, [row(text('Číslo'), text('Název')),
                                            row(number(i), text('list %d' % i))]))
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document %s office:version="1.2" '
            'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">%s'
            '<office:body><office:spreadsheet>%s</office:spreadsheet></office:body>'
            '</office:document>' % (NS, STYLES, ''.join(sheets)))


def charts_xlsx(path):
    from openpyxl import Workbook
    from openpyxl.chart import BarChart, Reference
    book = Workbook()
    data = book.active
    data.title = 'Data'
    data.append(['Měsíc', 'Tržba'])
    for month, value in [('leden', 120), ('únor', 95.5), ('březen', 143)]:
        data.append([month, value])
    chart = BarChart()
    chart.add_data(Reference(data, min_col=2, min_row=1, max_row=4), titles_from_data=True)
    chart.set_categories(Reference(data, min_col=1, min_row=2, max_row=4))
    data.add_chart(chart, 'D2')
    sheet_chart = BarChart()
    sheet_chart.add_data(Reference(data, min_col=2, min_row=1, max_row=4), titles_from_data=True)
    book.create_chartsheet('Graf').add_chart(sheet_chart)
    after = book.create_sheet('Za grafem')
    after.append(['Položka'])
    after.append(['poslední list'])
    book.save(path)


def convert(source, target, work):
    subprocess.run(['soffice', '--headless', '--norestore', '-env:UserInstallation=file://' +
                    os.path.join(work, 'profile'), '--convert-to', 'xls:MS Excel 97',
                    '--outdir', work, source], check=True, stdout=subprocess.DEVNULL)
    produced = os.path.join(work, os.path.splitext(os.path.basename(source))[0] + '.xls')
    shutil.move(produced, os.path.join(HERE, target))


def convert_to_biff5(source, target):
    subprocess.run(['ssconvert', '--export-type=Gnumeric_Excel:excel_biff7', source,
                    os.path.join(HERE, target)], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def main():
    work = tempfile.mkdtemp()
    try:
        mixed = os.path.join(work, 'mixed.fods')
        with open(mixed, 'w', encoding='utf-8') as f:
            f.write(mixed_fods())
        charts = os.path.join(work, 'charts.xlsx')
        charts_xlsx(charts)
        for source, name in [(mixed, 'mixed'), (charts, 'charts')]:
            convert(source, name + '97.xls', work)
            convert_to_biff5(os.path.join(HERE, name + '97.xls'), name + '95.xls')
    finally:
        shutil.rmtree(work)


if __name__ == '__main__':
    main()
