#pragma once

#include "store/Dataset.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

struct OfferPrintTables;

// The XML export of offers and addresses ("Export do XML" of the offer list and
// the address list) for other programs of the firm, which read the files byte by
// byte: windows-1250, lines ended by CR LF, two spaces of indentation per level,
// root element TarvelData. Every element below the record level is named after a
// field of the print tables (offer header, items, identifier breakdown; the
// address print table), in their field order.

// The list the export runs from; the number is the print module code stored with
// the profile values.
enum class XmlExportModule { Offers = 1, Addresses = 4 };

// The dialog's four entries, kept per list in the firm profile (offers 34 to 37,
// addresses 40 to 43).
struct XmlExportSettings {
    QString file;
    QString program;
    bool startProgram = false;    // "po dokončení spustit externí program"
    bool fileAsParameter = false; // "jako parametr přidat exportní soubor"
};
// A value that is missing or cannot be read gives its default (booleans false).
XmlExportSettings LoadXmlExportSettings(XmlExportModule module);
void SaveXmlExportSettings(XmlExportModule module, const XmlExportSettings& settings);

// ---- the file format

// A value as the file writes it (before escaping): a floating-point number as its
// shortest decimal text with up to 15 significant digits and a point ("1210",
// "99.9944", "0.25"; never an exponent), an integer in decimal, a null value as an
// empty text.
QString xmlNumber(double value);
// A text in windows-1250 with "&", "<" and ">" escaped; a character the code page
// cannot hold is written as a decimal character reference ("&#1046;" for Ж, one
// per code point), so nothing is lost. Characters XML 1.0 does not allow at all
// (control characters other than tab, line feed and carriage return; U+FFFE and
// U+FFFF), which no reader of the file could parse, are left out and added to
// `leftOut` when given.
QByteArray xmlText(const QString& value, qsizetype* leftOut = nullptr);

// The whole file of the given offers: `offers` holds one filled set of print
// tables per offer, in the order they are written. `leftOut`, when given, receives
// the number of characters left out of the values (see xmlText).
QByteArray OffersXml(const QList<const OfferPrintTables*>& offers, const QDateTime& when,
                     qsizetype* leftOut = nullptr);
// The whole file of the address print table (mtSeznamAdres), in its view order.
QByteArray AddressesXml(const Dataset& addresses, const QDateTime& when,
                        qsizetype* leftOut = nullptr);

// ---- the exports; -1 not written (after the message), otherwise written, and
// the number of characters XML does not allow that were left out (0 normally)

// The marked offers of `offers` (taken from the last mark to the first) or,
// without marks, its current offer. The list stays on its row. An offer that was
// deleted from the database meanwhile stops the export with the refresh warning,
// and nothing is written.
int ExportOffersXml(const QString& file, Dataset& offers,
                    const QDateTime& when = QDateTime::currentDateTime());
// The offer list of the program (db().adqNabidky).
int ExportOffersXml(const QString& file);
// The same for given rows of Nabidky or NabidkyVerze tables (each offer in the
// version asked for), in this order.
int ExportOfferRowsXml(const QString& file, const QList<QPair<const Dataset*, int>>& rows,
                       const QDateTime& when = QDateTime::currentDateTime());
// The address print table, refilled from the address list (the marked addresses,
// or all of them).
int ExportAddressesXml(const QString& file, const QDateTime& when = QDateTime::currentDateTime());

// Writes `bytes` to `file` whole or not at all (an earlier file stays as it was
// when the disk is full); on failure shows the save error and returns false.
bool SaveXmlFile(const QString& file, const QByteArray& bytes);

// ---- the dialog's OK

// The checks of the dialog's OK in their order (file name, program, folder part,
// the folder created on request, the file overwritten on request) and then the
// export under the working window. True when the file was written (the dialog
// closes); every refusal has shown its message and leaves the dialog open.
bool RunXmlExport(XmlExportModule module, const XmlExportSettings& settings);
// The information after an export that left out characters XML does not allow.
QString xmlLeftOutText(int leftOut);
// After a successful OK: starts the outside program when asked (with the export
// file, as entered, as its one argument when asked), then writes the four profile
// values.
void FinishXmlExport(XmlExportModule module, const XmlExportSettings& settings);

// Messages.
extern const char* const kXmlNoFileName;
extern const char* const kXmlNoProgram;
extern const char* const kXmlNoFolder;
extern const char* const kXmlWorking;
