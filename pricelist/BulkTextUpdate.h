#pragma once

#include "pricelist/BulkRun.h"
#include "pricelist/PriceGroups.h"

#include <QString>
#include <QStringList>
#include <array>

// The bulk edit of text fields ("Hromadně nastavit údaje na položkách"): the same
// texts written to every selected item, identifiers set, added or removed.

// The text fields of the page "Nastavit na položky", in the order of the statement.
enum class BulkTextField { Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, Count };

// What happens to the identifiers: "Nastavit jednotně", "Přidat", "Odebrat".
enum class IdentifierChange { Set = 0, Add = 1, Remove = 2 };

struct BulkTextSettings {
    struct Text {
        bool check = false;
        QString value;
    };
    std::array<Text, size_t(BulkTextField::Count)> texts;
    bool checkIdentif = false;
    IdentifierChange identifAction = IdentifierChange::Set;
    QString identif; // an identifier string "_A_B_"
    bool checkDostupnost = false;
    QString dostupnost; // the availability letter, empty for "<neuvedeno>"

    Text& text(BulkTextField f) { return texts[size_t(f)]; }
    const Text& text(BulkTextField f) const { return texts[size_t(f)]; }
};

// Column name and length limit of a text field (0: a memo).
const char* bulkTextColumn(BulkTextField field);
int bulkTextLimit(BulkTextField field);

struct BulkTextResult {
    qint64 changed = 0;
    bool aborted = false;
    QStringList lines; // the information window's lines (empty: nothing to show)
};

namespace BulkTextMessages {
inline constexpr char Done[] = "Nastavení údajů na položkách bylo dokončeno.";
inline constexpr char Working[] = "Nastavení údajů na položkách, prosím čekejte...";
inline constexpr char InfoHeader[] = "Při hromadné operaci došlo k těmto chybám:";
inline constexpr char NoIdentifier[] =
    "Vyberte alespoň jeden identifikátor, který chcete přidat/odebrat nebo tuto funkci vypněte. "
    "Chcete-li odebrat všechny identifikátory na položce, zvolte \"Nastavit jednotně\" a políčko "
    "Identifikátory ponechte prázdné.";
inline constexpr char TooLong[] =
    "Maximální délka řetězce (včetně separátorů) může být 255. Vymažte některé položky ze "
    "seznamu.";
} // namespace BulkTextMessages

// Další on the page "Nastavit na položky": "Přidat" or "Odebrat" without any
// identifier is refused (warning), and so is an identifier string longer than 255
// characters. False after the message.
bool checkBulkTextValues(const BulkTextSettings& settings);

// The statement for the checked fields.
QString bulkTextStatement(const BulkTextSettings& settings);
// The WholeList selection statement of the bulk edit (a group, else a sheet).
QString bulkTextSelectionSql(const BulkSelection& selection);

// The run: the stamps, the statement for every selected item with the run's time
// in Znacka, identifiers changed item by item (a result longer than 255 characters
// leaves the item's identifiers as they were and is listed), items whose record
// lock another workstation holds left alone and listed, the abort button every
// fifth item, the information window when a line was added, the completion
// message unless aborted. 0, or -1 when the values were refused. An engine error
// ends the run as DbError after what was written is committed.
int RunBulkTextUpdate(const BulkTextSettings& settings, const BulkSelection& selection,
                      BulkProgress& progress, BulkTextResult& result,
                      const InformationWindowFn& show = {});
