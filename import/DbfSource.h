#pragma once

#include "import/ImportSource.h"

#include <QByteArray>

// Opens a dBase III/IV, FoxPro or Visual FoxPro table (.dbf) as a source of one
// table named by importTableName. Columns are the table's fields except system
// fields (_NullFlags); deleted records are skipped. Values: C and V texts without
// trailing spaces, N and F numbers (qint64 without decimals, else double), I
// integers, Y currency and VFP B doubles, D dates, T date-times, L booleans, M
// memo texts read from the memo file beside the table (.dbt or .fpt, whatever the
// letter case). Binary fields (G, P, W, Q and dBase B) are listed but read empty.
//
// Texts are decoded by the code page of a .cpg file beside the table when there
// is one, otherwise by the language byte of the header; a header without one
// (byte 0) and the plain "ANSI" byte 0x57 mean windows-1250, the code page of
// Czech Windows.
//
// Throws ImportError for a file that is no dBase table, for a dBase 7 table, and
// for a header or record area cut short. A missing or damaged memo file is no
// error until a memo value is read: value() throws ImportError then, so a table
// can still be listed and its other columns read.
std::unique_ptr<ImportSource> openDbfSource(const QString& path);

// The name of the code page (for QStringDecoder) that a dBase language byte
// stands for, or that a .cpg file's contents name. Empty when unknown.
QByteArray dbfCodePageForLanguage(unsigned char languageByte);
QByteArray dbfCodePageForCpg(const QByteArray& cpgContents);
