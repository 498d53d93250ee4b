#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// tarvel-cli offers [--all-versions]
//   one line per current offer (with --all-versions per version, the earlier ones
//   first): Doklad, verze, stav (IDStav), celkem bez DPH, celkem s DPH, by tabs.
int OffersCommand(const QStringList& args, const std::function<bool()>& openFirm);

// tarvel-cli new-version --offer DOKLAD [--expect-version N]
//   makes the next version of the offer as the card's "Nová verze" does and prints
//   its number; with --expect-version only when the offer still stands at N.
int NewVersionCommand(const QStringList& args, const std::function<bool()>& openFirm);

// The value of --offer-version (0 = the current version), -1 when it is no
// positive number.
int parseOfferVersion(const QString& value);
