/*
 * Looks up a company by its number in a registry and prints each field as a name, a tab and the
 * value. The registry comes from the command line or, without one, from the settings of the firm,
 * which is opened only in that case.
 */
#include "cli/LookupIcoCommand.h"

#include "addressbook/Registry.h"

#include <cstdio>

int LookupIcoCommand(const QStringList& args, const std::function<bool()>& openFirm)
{
    QString ico;
    QString registry;
    bool registryGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--registry") && i + 1 < args.size()) {
            registry = args[++i];
            registryGiven = true;
        } else if (ico.isNull() && !args[i].startsWith(QLatin1String("--"))) {
            ico = args[i];
        } else {
            return 2;
        }
    }
    if (ico.isNull() || (registryGiven && registry.trimmed().isEmpty()))
        return 2;
    RegistryOptions options;
    if (registryGiven) {
        options = registryOptions(registry);
    } else {
        if (!openFirm())
            return 1;
        options = firmRegistryOptions();
    }
    const std::optional<RegistryFirm> firm = LookupRegistryFirm(ico, options);
    if (!firm)
        return 1; // the message went to standard error
    for (const char* column : {"Nazev", "Ulice", "Psc", "Misto", "Stat", "ICO", "DIC"}) {
        const QString line =
            QLatin1String(column) + QLatin1Char('\t') + registryValue(*firm, QLatin1String(column));
        std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    }
    return 0;
}
