#include "store/CzechCollation.h"

#include <QLocale>

namespace {

QCollator makeCzechCollator()
{
    QCollator c(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(false);
    c.setIgnorePunctuation(false);
    return c;
}

} // namespace

const QCollator& CzechCollation::collator()
{
    thread_local const QCollator c = makeCzechCollator();
    return c;
}
