#pragma once

#include "store/DataModule.h"
#include "tests/support/FirmDatabaseFixture.h"

// A firm database for price calculations: the VAT rates 21 and 12, and the shared
// price-group tables closed before and after each test so that every test reads
// its own groups and levels.
struct PricingFirmFixture : FirmDatabaseFixture {
    void SetUp() override
    {
        FirmDatabaseFixture::SetUp();
        useVat21And12();
        closePriceGroupTables();
    }
    void TearDown() override
    {
        closePriceGroupTables();
        FirmDatabaseFixture::TearDown();
    }

    static void closePriceGroupTables()
    {
        db().adqCenSkup.close();
        db().mtCenSkupPol.close();
    }
};
