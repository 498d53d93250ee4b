#include "store/Rtf.h"

#include <QTextDocument>

// Interim: plain text only until the RTF reader and writer land.
void LoadRtf(QTextDocument& document, const QString& rtf) { document.setPlainText(rtf); }
QString SaveRtf(const QTextDocument& document) { return document.toPlainText(); }
QString RtfToPlainText(const QString& rtf) { return rtf; }
