/*
 * Shows the form of an XML export, runs the export from it and hands the entries on afterwards.
 * OpenXmlExport loads the stored values, fills the dialog and runs it; accept passes the current
 * entries to RunXmlExport and closes only on success, after which FinishXmlExport gets the
 * entries. The two file choosers change nothing but their edits, so a choice has no effect before
 * OK. Both choosers and OK go through runCommand with one shared m_busy flag.
 */
#include "printing/ui/TfrmExpXML.h"

#include "store/Ui.h"
#include "store/ui/TfrmNapoveda.h"
#include "store/ui/WindowKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const char* const kHelpTopic = "pgXMLExport.htm";

// The header's picture: a sheet of paper with the tag brackets of XML.
QPixmap xmlPicture()
{
    QPixmap pixmap(40, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF sheet;
    sheet << QPointF(4, 2) << QPointF(28, 2) << QPointF(37, 11) << QPointF(37, 46)
          << QPointF(4, 46);
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.setBrush(QColor(250, 250, 245));
    p.drawPolygon(sheet);
    // These two strokes meet at (28, 11) and, with the cut edge from (28, 2) to (37, 11), form the
    // folded corner.
    p.drawLine(QPointF(28, 2), QPointF(28, 11));
    p.drawLine(QPointF(28, 11), QPointF(37, 11));
    p.setPen(QPen(QColor(0, 102, 170), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF() << QPointF(15, 20) << QPointF(9, 27) << QPointF(15, 34));
    // The right bracket mirrors the left one about x = 20.5: 15 becomes 26 and 9 becomes 32.
    p.drawPolyline(QPolygonF() << QPointF(26, 20) << QPointF(32, 27) << QPointF(26, 34));
    p.setPen(QPen(QColor(200, 80, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(22, 19), QPointF(19, 35));
    return pixmap;
}

// An enabled edit has the window colour, a disabled one the button face.
void setEditEnabled(QLineEdit* edit, bool enabled)
{
    edit->setEnabled(enabled);
    QPalette palette = edit->palette();
    // The colour comes from the style's standard palette, not from the edit's own, because an
    // earlier call has already overwritten the edit's base colours and the normal one could not be
    // read back from there.
    const QColor base = edit->style()->standardPalette().color(
        QPalette::Active, enabled ? QPalette::Base : QPalette::Button);
    // The three groups get the same colour, so the look does not change when the window loses the
    // focus.
    palette.setColor(QPalette::Disabled, QPalette::Base, base);
    palette.setColor(QPalette::Active, QPalette::Base, base);
    palette.setColor(QPalette::Inactive, QPalette::Base, base);
    edit->setPalette(palette);
}

QPushButton* dotsButton(const char* name)
{
    auto* button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(QLatin1String(name));
    button->setFixedWidth(30);
    // OK stays the button that Enter presses, even while this one has the focus. The button has no
    // parent yet; the dialog's layout gives it one.
    button->setAutoDefault(false);
    return button;
}

// The folder of a path for a file dialog, or the path itself when it has none.
QString startOf(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // Only a path with a slash is used, and it is passed whole: "/data/list.xml" comes back as it
    // is, while a bare "list.xml" gives an empty start, as an empty edit does.
    return trimmed.contains(u'/') ? trimmed : QString();
}

} // namespace

TfrmExpXML::TfrmExpXML(XmlExportModule module, const XmlExportSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_module(module)
{
    setObjectName(QStringLiteral("TfrmExpXML"));
    setWindowTitle(QStringLiteral("Export do XML"));

    // The white header with the picture and the hint.
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("panHlavicka"));
    // A plain child frame lets its parent's background show through, so the white palette needs
    // this to be seen.
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(white);
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("imgHlavicka"));
    picture->setPixmap(xmlPicture());
    picture->setAlignment(Qt::AlignTop);
    auto* hint = new QLabel(QStringLiteral(
        "Pokud chcete exportovat více záznamů najednou, označte je nejprve v seznamu. Můžete "
        "také zadat externí program (např. pro další zpracování XML souboru), který se "
        "automaticky spustí po dokončení exportu."));
    hint->setObjectName(QStringLiteral("lblInfo"));
    hint->setWordWrap(true);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 8, 10, 8);
    headerRow->setSpacing(12);
    headerRow->addWidget(picture);
    headerRow->addWidget(hint, 1);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* fileLabel = new QLabel(QStringLiteral("Exportovat do souboru"));
    edtSoubor = new QLineEdit;
    edtSoubor->setObjectName(QStringLiteral("edtSoubor"));
    fileLabel->setBuddy(edtSoubor);
    btnSoubor = dotsButton("btnSoubor");
    chckSpustit = new QCheckBox(QStringLiteral("po dokončení spustit externí program"));
    chckSpustit->setObjectName(QStringLiteral("chckSpustit"));
    edtProgram = new QLineEdit;
    edtProgram->setObjectName(QStringLiteral("edtProgram"));
    btnProgram = dotsButton("btnProgram");
    chckParametr = new QCheckBox(QStringLiteral("jako parametr přidat exportní soubor"));
    chckParametr->setObjectName(QStringLiteral("chckParametr"));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(12, 8, 12, 4);
    grid->setHorizontalSpacing(4);
    grid->addWidget(fileLabel, 0, 0, 1, 2);
    grid->addWidget(edtSoubor, 1, 0);
    grid->addWidget(btnSoubor, 1, 1);
    grid->addItem(new QSpacerItem(0, 8), 2, 0);
    grid->addWidget(chckSpustit, 3, 0, 1, 2);
    grid->addWidget(edtProgram, 4, 0);
    grid->addWidget(btnProgram, 4, 1);
    grid->addWidget(chckParametr, 5, 0, 1, 2);

    btnOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnZpet = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Zpět"));
    btnZpet->setObjectName(QStringLiteral("btnZpet"));
    btnZpet->setAutoDefault(false);
    btnNapoveda = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton),
                                  QStringLiteral("Nápověda"));
    btnNapoveda->setObjectName(QStringLiteral("btnNapoveda"));
    btnNapoveda->setAutoDefault(false);
    for (QPushButton* b : {btnOK, btnZpet, btnNapoveda})
        b->setMinimumWidth(96);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 14, 12, 10);
    buttons->addWidget(btnNapoveda);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnZpet);

    auto* layout = new QVBoxLayout(this);
    // The outer layout has no margins, so the white header and the line reach the window's edges;
    // the grid and the button row bring their own.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(line);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(btnSoubor, &QPushButton::clicked, this, [this] { chooseFile(); });
    connect(btnProgram, &QPushButton::clicked, this, [this] { chooseProgram(); });
    connect(chckSpustit, &QCheckBox::toggled, this, [this] { updateProgramControls(); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmExpXML::accept);
    connect(btnZpet, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNapoveda, &QPushButton::clicked, this,
            [this] { TfrmNapoveda::showTopic(QString::fromLatin1(kHelpTopic), this); });
    // F1 and Ctrl+Q as everywhere; Esc is "Zpět" (the dialog's reject).
    bindWindowKeys(this, QString::fromLatin1(kHelpTopic));
    minimiseProgramWith(this);

    edtSoubor->setText(settings.file);
    edtProgram->setText(settings.program);
    chckSpustit->setChecked(settings.startProgram);
    chckParametr->setChecked(settings.fileAsParameter);
    // toggled is emitted only on a change, and a new check box is already off. With startProgram
    // false the setChecked above emits nothing, and without this call the program controls would
    // stay enabled.
    updateProgramControls();
    setMinimumWidth(460);
    // The wrapped hint is as tall as the width needs, not as a narrow guess.
    const int width = 520;
    resize(width,
           layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : sizeHint().height());
}

// Reads the controls as they stand, without trimming. The program and the parameter flag are taken
// even while the start box is off, so switching the start off does not lose them.
XmlExportSettings TfrmExpXML::settings() const
{
    XmlExportSettings s;
    s.file = edtSoubor->text();
    s.program = edtProgram->text();
    s.startProgram = chckSpustit->isChecked();
    s.fileAsParameter = chckParametr->isChecked();
    return s;
}

void TfrmExpXML::updateProgramControls()
{
    const bool on = chckSpustit->isChecked();
    setEditEnabled(edtProgram, on);
    btnProgram->setEnabled(on);
    chckParametr->setEnabled(on);
}

void TfrmExpXML::chooseFile()
{
    runCommand(m_busy, btnSoubor, [this] {
        QString file =
            ui().saveFileName(QStringLiteral("Exportovat do souboru"), startOf(edtSoubor->text()),
                              QStringLiteral("Soubory XML (*.xml);;Všechny soubory (*)"));
        if (file.isEmpty())
            return;
        // A name typed without an extension gets one, so "list" becomes "list.xml". One that has
        // an extension is kept, such as "list.txt" or "list.2".
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".xml");
        edtSoubor->setText(file);
    });
}

void TfrmExpXML::chooseProgram()
{
    runCommand(m_busy, btnProgram, [this] {
        const QString program = ui().openFileName(
            QStringLiteral("Vyberte externí program"), startOf(edtProgram->text()),
            QStringLiteral("Programy (*);;Všechny soubory (*)"));
        if (!program.isEmpty())
            edtProgram->setText(program);
    });
}

void TfrmExpXML::accept()
{
    runCommand(m_busy, btnOK, [this] {
        // The entries are read afresh at each attempt, so after a refused export the user can
        // correct them and press OK again. The base class is named because a plain accept() would
        // call this override again.
        if (RunXmlExport(m_module, settings()))
            QDialog::accept();
    });
}

int OpenXmlExport(XmlExportModule module)
{
    // The parent is whichever window is active at the call; with none active it is null and the
    // dialog is a top-level window of its own.
    TfrmExpXML dialog(module, LoadXmlExportSettings(module), QApplication::activeWindow());
    // The controls outlive exec, as the dialog is a local object, so the entries can still be read
    // after it has closed. Leaving by any other way skips this step.
    if (ui().exec(dialog) == QDialog::Accepted)
        FinishXmlExport(module, dialog.settings());
    return 0;
}
