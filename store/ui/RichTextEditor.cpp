#include "store/ui/RichTextEditor.h"

#include "store/Rtf.h"

#include <QTextEdit>
#include <QVBoxLayout>

// Interim: the toolbar lands with the RTF reader and writer.
RichTextEditor::RichTextEditor(QWidget* parent) : QWidget(parent), m_edit(new QTextEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    connect(m_edit, &QTextEdit::textChanged, this, &RichTextEditor::changed);
}
void RichTextEditor::setRtf(const QString& rtf) { LoadRtf(*m_edit->document(), rtf); }
QString RichTextEditor::rtf() const { return SaveRtf(*m_edit->document()); }
bool RichTextEditor::isEmpty() const { return m_edit->document()->isEmpty(); }
void RichTextEditor::setReadOnly(bool readOnly) { m_edit->setReadOnly(readOnly); }
