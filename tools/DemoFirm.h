#pragma once

#include <QByteArray>
#include <QImage>

class Connection;

// The demonstration firm shipped as Res/0003.res: a small electrical-installation
// firm with its settings, logo, offer numbering, price list, customers and offers.
// `firm` is an empty firm database of the current version.
void buildDemoFirm(Connection& firm);

// The demonstration price list: three sheets with their groups, about 150 items,
// price levels, price groups and identifiers. Every sale price is computed by the
// item card from the item's purchase price and settings, and every item is then
// recalculated as repricing would do it.
void buildDemoPriceList(Connection& firm);

// The demonstration customers: 20 firms of the address book with their contact
// persons (one primary each), some with a price level and some with a message.
void buildDemoAddresses(Connection& firm);

// The demonstration offers: two templates ("STD", "SERVIS") and ten offers in
// every state, to customers of the address book, with price-list items at their
// price levels and free items at the basic, reduced and zero rate. Every item is
// priced by the offer item routines and every offer totalled by
// ComputeOfferTotals; the numbers come from the "NB" series, which goes on after
// them. Needs the price list and the addresses.
void buildDemoOffers(Connection& firm);

// The demonstration import definitions: a supplier's price list compared by
// catalogue number (new items into the group "Novinky dodavatele" with a price
// group, prices with VAT) and an address book compared by IČO, reading the sample
// files of Res/IMPORT/ (put in place with the firm, installDemoImportSamples).
void buildDemoImportDefinitions(Connection& firm);

// The demonstration firm's named price-list print setting "Dealerský ceník (3
// hladiny)": all sheets, the basic price and the levels VO, FIRMY and PARTNER
// without VAT, the basic price where an item's price group lacks a level.
void buildDemoPriceListPrintSetting(Connection& firm);

// The check digit of an IČO from its first seven digits (the mod 11 rule).
int icoCheckDigit(const QString& firstSeven);

// The demonstration firm's logo.
QImage drawDemoLogo();

// The firm logo: picture 1 of ImgData ("Logo firmy"), stored as PNG bytes.
void storeFirmLogo(Connection& firm, const QImage& logo);
// A null image when the firm has no logo or it cannot be read.
QImage readFirmLogo(Connection& firm);

class QString;
// Draws the pictures of a few demonstration items into `folder` (PNG files) and
// names them in Zasoby.Obrazek. The program copies the folder into the firm's
// picture store when it puts the demonstration firm in place.
void buildDemoPictures(Connection& firm, const QString& folder);
