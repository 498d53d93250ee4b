#pragma once

#include "import/ImportRun.h"
#include "import/TBFTable.h"

#include <QList>
#include <QString>

// The offer import from the accounting system (import definitions of kind 10):
// every order of the chosen document kind that is not settled and not imported yet
// becomes an offer with its items. The accounting system's tables are read through
// TBFTable; docs/money-files.md describes their layout.

// The keys of a kind-10 definition's settings text.
struct MoneyImportSettings {
    QString agendaPath;   // AgendaPath: the accounting firm's folder (stock cards)
    QString yearPath;     // YearPath: the accounting year's folder (orders)
    bool importPC = true; // ImportPC: prices from the stock cards and order totals
    QString druhDokl = QStringLiteral("N"); // DruhDokl: the document kind, upper-cased
};

// Reads the four keys: the folders with one trailing "/" (empty stays empty),
// ImportPC true unless it reads "0" or "False", DruhDokl upper-cased ("N" when
// missing or empty).
MoneyImportSettings LoadMoneyImportSettings(const QString& text);

// "Další >" on the definitions page for a kind-10 definition: reads its keys. 0
// ready (page 2 follows), -1 not. The accounting system's tables are read by the
// program itself, so there is nothing to install or register first.
int PrepareMoneyImport(const QString& settingsText, MoneyImportSettings& settings);

// What a run did.
struct MoneyImportCounters {
    qint64 orders = 0; // orders walked
    qint64 offers = 0; // offers created
    qint64 items = 0;  // offer items created
};

// The run: its protocol from "Import dat z Money - Start" to "... - Dokončeno".
// 0 done (also after "Přerušit"), -1 failed after its red line. Each order is
// stored with all its items or, when storing fails, not at all, so that a later
// run imports it whole; the orders stored before stay.
int ImportMoneyOffers(const MoneyImportSettings& settings, ImportProtocol& protocol,
                      MoneyImportCounters* counters = nullptr);

// The accounting system's tables: the file base names and the fields the run reads.
namespace MoneyFiles {
inline constexpr char Orders[] = "ObSezObj";
inline constexpr char OrderItems[] = "ObPolObj";
inline constexpr char StockCards[] = "SkSezZas";
inline constexpr char Extension[] = ".dat";
// The fields read from each table; the price fields only with ImportPC.
QList<MoneyField> orderFields(bool importPC);
QList<MoneyField> itemFields(bool importPC);
QList<MoneyField> stockCardFields();
} // namespace MoneyFiles

namespace MoneyImportTexts {
inline constexpr char PageLead[] = "Nyní je vše připraveno na import dat z ekonomického systému "
                                   "Money.";
inline constexpr char PageWarningLead[] = "Důležité upozornění:";
inline constexpr char PageWarning[] =
    "na žádné stanici v síti nesmí po dobu importu probíhat operace v Money, vyžadující "
    "jedinečný přístup (zálohování dat, reindexace databází, přepočet pořizovacích cen apod.).";
inline constexpr char OfferTitle[] = "Nabídka";
} // namespace MoneyImportTexts
