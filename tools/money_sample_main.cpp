// tarvel-money-sample: writes the accounting system's sample files for the offer
// import (docs/money-files.md).
//
//     tarvel-money-sample AGENDA_FOLDER YEAR_FOLDER [ORDERS ITEMS_PER_ORDER]
//
// Without the counts it writes the demonstration set of 30 orders.

#include "tools/MoneySample.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

// Turns the command line into one in-memory sample, either the fixed demonstration set or a bulk
// set sized by two counts, and then has it written to the two folders. Bad arguments end with exit
// code 2 before anything is written, a failed write with 1.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Dropping the program name makes args[0] the agenda folder and args[2] the order count.
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2 && args.size() != 4) {
        std::fputs("Použití: tarvel-money-sample SLOŽKA_AGENDY SLOŽKA_ROKU "
                   "[POČET_OBJEDNÁVEK POLOŽEK_NA_OBJEDNÁVKU]\n",
                   stderr);
        return 2;
    }
    MoneySample sample;
    if (args.size() == 4) {
        bool okOrders = false, okItems = false;
        const int orders = args[2].toInt(&okOrders);
        const int items = args[3].toInt(&okItems);
        // toInt yields 0 for unreadable text, so only the flags tell "abc" from a valid "0".
        if (!okOrders || !okItems || orders < 0 || items < 0) {
            std::fputs("Počty musí být nezáporná celá čísla.\n", stderr);
            return 2;
        }
        sample = moneyBulkSample(orders, items);
    } else {
        sample = moneyDemonstrationSample();
    }
    QString error;
    if (!writeMoneySample(sample, args[0], args[1], {}, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The casts match %lld whatever integer type size() returns.
    std::printf("%lld objednávek, %lld položek, %lld skladových karet\n",
                static_cast<long long>(sample.orders.size()),
                static_cast<long long>(sample.items.size()),
                static_cast<long long>(sample.cards.size()));
    return 0;
}
