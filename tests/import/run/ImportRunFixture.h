#pragma once

#include "import/ImportDefinitions.h"
#include "import/ImportRun.h"
#include "import/ImportSettings.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/Dataset.h"
#include "tests/support/MemoryImportSource.h"
#include "tests/support/PricingFirmFixture.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

// A firm with one sheet "Dodavatel" and its groups "# Nezařazeno #" and "Nové", a
// supplier's file stated as a table (MemorySources) and a price-list definition
// that puts new items into "Nové".
struct ImportRunFixture : PricingFirmFixture {
    MemorySources sources;
    qint64 sheet = 0;
    qint64 basicGroup = 0;
    qint64 newGroup = 0;
    QString file;

    void SetUp() override
    {
        PricingFirmFixture::SetUp();
        firm.execute("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Dodavatel', 1)");
        sheet = firm.lastInsertId();
        basicGroup = addGroup(sheet, "# Nezařazeno #", true);
        newGroup = addGroup(sheet, "Nové", false);
        file = tmp.file("cenik.csv");
        setImportSourceOpener([this](const QString& path, ImportSourceType type) {
            return sources.open(path, type);
        });
    }
    void TearDown() override
    {
        setImportSourceOpener({});
        CloseImportSource();
        app().cancelRequested = false;
        PricingFirmFixture::TearDown();
    }

    qint64 addGroup(qint64 sheetId, const QString& name, bool basic)
    {
        firm.execute("INSERT INTO Skupiny (Sklad, Nazev, Kod, Zakladni) VALUES (:S, :N, '', :Z)",
                     {{"S", sheetId}, {"N", name}, {"Z", basic}});
        return firm.lastInsertId();
    }

    qint64 addItem(const QString& katalog, const QString& popis, double nakCena = 0,
                   const QString& cenSkupina = QString())
    {
        firm.execute("INSERT INTO Zasoby (Sklad, Skupina, Katalog, Popis, NakCena, SazbaDPH, "
                     "CenSkupina, Chyba, SDPH, Prepocitat, Zaok, Znacka) VALUES (:S, :G, :K, :P, "
                     ":N, 21, :C, False, False, False, 0, 100)",
                     {{"S", sheet},
                      {"G", basicGroup},
                      {"K", katalog},
                      {"P", popis},
                      {"N", nakCena},
                      {"C", cenSkupina}});
        return firm.lastInsertId();
    }

    // The supplier's rows under the columns Kat;Nazev;Cena;DPH.
    void supplier(const QList<QVariantList>& rows, int failAtRow = -1)
    {
        MemoryTable t;
        t.columns = QStringList{"Kat", "Nazev", "Cena", "DPH"};
        t.rows = rows;
        t.failAtRow = failAtRow;
        sources.add(file, "cenik#csv", t);
    }

    // A text-file definition comparing by catalogue number (column Kat) that
    // reads the description from Nazev and the purchase price from Cena.
    ImportDefinitionSettings priceListDefinition(bool compare = true)
    {
        ImportDefinitionSettings s;
        s.setDefaults(ImportKind::PriceList);
        s.sourceType = ImportSourceType::Text;
        s.fileName = file;
        s.compare = compare;
        s.referenceChoice = 0; // Katalogu
        s.createNew = true;
        s.sheetNew = sheet;
        s.groupNew = newGroup;
        s.items[FKatalog] = {true, 0, "Kat", {}, 0};
        s.items[FPopis] = {true, 0, "Nazev", {}, 0};
        s.items[FNakCena] = {true, 0, "Cena", {}, 0};
        settleReferencePair(s);
        return s;
    }

    // Stores the definition and loads it back as the run does.
    ImportRunDefinition stored(const ImportDefinitionSettings& s)
    {
        ImportRunDefinition d;
        d.kind = s.kind;
        LoadImportSettings(s.kind, SaveImportSettings(s), d.settings, firm);
        d.settings.fileName = s.fileName;
        return d;
    }

    QStringList column(const QString& sql)
    {
        const Dataset d = firm.query(sql);
        QStringList out;
        for (int r = 0; r < d.rowCount(); ++r)
            out << d.text(r, 0);
        return out;
    }
    qint64 count(const QString& sql) { return firm.scalar(sql).toLongLong(); }
};

// A protocol that presses "Přerušit" when the progress reaches a row, in phase I
// or, with `inPhaseTwo`, once phase II has begun.
struct CancellingProtocol : ProtocolLines {
    qint64 cancelAt = -1;
    bool inPhaseTwo = false;
    void setProgress(qint64 value) override
    {
        ProtocolLines::setProgress(value);
        const bool phaseTwo = !lines.isEmpty() && lines.last().text.contains("II. fáze");
        if (value == cancelAt && phaseTwo == inPhaseTwo)
            app().cancelRequested = true;
    }
};

// A cancelled run ends with "Operace přerušena uživatelem!" (bold) and a closing
// line that says it was interrupted, not completed.
inline bool cancelledAtTheEnd(const ProtocolLines& p)
{
    const int n = p.lines.size();
    return n >= 3 && p.lines[n - 3].text == "Operace přerušena uživatelem!" &&
           p.lines[n - 3].style == ImportProtocol::Bold && p.lines[n - 2].text.isEmpty() &&
           p.lines[n - 1].text.startsWith("Import dat - Přerušeno ") &&
           p.lines[n - 1].style == ImportProtocol::Bold;
}
