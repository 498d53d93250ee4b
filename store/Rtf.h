#pragma once

#include <QString>

class QTextDocument;

// The rich texts of offers, templates and notes are stored as RTF. The program
// reads and writes the part of RTF its rich edits produce: bold, italic,
// underline, font name and size, colour, paragraphs and alignment, Czech letters.

// Loads `rtf` into `document`. Text that is not RTF, or RTF too damaged to read,
// is shown as plain text; this never fails.
void LoadRtf(QTextDocument& document, const QString& rtf);
// The document as RTF.
QString SaveRtf(const QTextDocument& document);
// A plain text as RTF in one regular font (`family`, `points`) of the East
// European character set, a paragraph per line.
QString PlainTextRtf(const QString& text, const QString& family, int points);
// The plain text of an RTF text (for lists and searching).
QString RtfToPlainText(const QString& rtf);
