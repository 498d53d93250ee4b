/*
 * Edits a report definition as text and draws one page of it from that text. Typing and resizing
 * only start a timer; when it runs out, refreshPreview loads the text into the borrowed engine,
 * lays it out, sets the page range and draws the chosen page. A page change or showing the window
 * draws at once. The file on disk changes only in save, which closing offers while edits are
 * unsaved.
 */
#include "printing/ui/TfrmEditorSestav.h"

#include "printing/ReportEngine.h"
#include "store/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

TfrmEditorSestav::TfrmEditorSestav(const QString& file, ReportEngine& engine, QWidget* parent)
    : QDialog(parent), m_file(file), m_engine(engine)
{
    setWindowTitle(QStringLiteral("Editor formulářů - ") + QFileInfo(file).fileName());
    memDefinice = new QPlainTextEdit;
    memDefinice->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memDefinice->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFile in(file);
    // The text is set before textChanged is connected, so loading the file does not count as a
    // change.
    if (in.open(QIODevice::ReadOnly))
        memDefinice->setPlainText(QString::fromUtf8(in.readAll()));
    lblNahled = new QLabel;
    lblNahled->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* scroll = scrNahled = new QScrollArea;
    scroll->setWidget(lblNahled);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);
    auto* splitter = new QSplitter;
    splitter->addWidget(memDefinice);
    splitter->addWidget(scroll);
    splitter->setSizes({560, 640});
    lblStav = new QLabel;
    lblStav->setWordWrap(true);
    edtStrana = new QSpinBox;
    edtStrana->setPrefix(QStringLiteral("Strana "));
    edtStrana->setRange(1, 1);
    btnUlozit = new QPushButton(QStringLiteral("Uložit"));
    auto* btnZavrit = new QPushButton(QStringLiteral("Zavřít"));
    // With neither button a default, Enter in the page box cannot save or close the window.
    btnUlozit->setAutoDefault(false);
    btnZavrit->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblStav, 1);
    bottom->addWidget(edtStrana);
    bottom->addWidget(btnUlozit);
    bottom->addWidget(btnZavrit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);
    resize(1200, 860);

    m_timer.setSingleShot(true);
    m_timer.setInterval(400);
    connect(&m_timer, &QTimer::timeout, this, &TfrmEditorSestav::refreshPreview);
    connect(memDefinice, &QPlainTextEdit::textChanged, this, [this] {
        m_modified = true;
        m_timer.start();
    });
    connect(edtStrana, &QSpinBox::valueChanged, this, &TfrmEditorSestav::refreshPreview);
    connect(btnUlozit, &QPushButton::clicked, this, &TfrmEditorSestav::save);
    connect(btnZavrit, &QPushButton::clicked, this, &TfrmEditorSestav::reject);
    refreshPreview();
}

void TfrmEditorSestav::refreshPreview()
{
    if (!m_engine.loadXml(memDefinice->toPlainText().toUtf8(),
                          QFileInfo(m_file).absolutePath() + QLatin1Char('/'))) {
        lblStav->setText(m_engine.errorText());
        return;
    }
    const int pages = std::max(1, m_engine.layout());
    // A shrinking range can change the value, as page 5 becomes 3 when the text now gives 3 pages,
    // and that signal would call refreshPreview again from within itself.
    edtStrana->blockSignals(true);
    edtStrana->setRange(1, pages);
    edtStrana->setSuffix(QStringLiteral(" z ") + QString::number(pages));
    edtStrana->blockSignals(false);
    lblStav->setText(QStringLiteral("Definice je v pořádku."));
    // The page as wide as the preview pane.
    const double widthInches = m_engine.pageSizeMM().width() / 25.4;
    // An A4 page of 210 mm is 8.27 inches wide, so a viewport of 640 pixels gives 616 / 8.27, cut
    // to 74 dpi. The limits keep the image usable in a very narrow pane and bounded in a wide one.
    const int dpi = std::clamp(int((scrNahled->viewport()->width() - 24) / widthInches), 30, 150);
    lblNahled->setPixmap(QPixmap::fromImage(m_engine.pageImage(edtStrana->value() - 1, dpi)));
}

void TfrmEditorSestav::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refreshPreview(); // now the preview pane has its width
}

void TfrmEditorSestav::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_timer.start();
}

bool TfrmEditorSestav::save()
{
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves the old definition whole.
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly) || out.write(memDefinice->toPlainText().toUtf8()) < 0 ||
        !out.commit()) {
        ui().error(QStringLiteral("Soubor ") + QDir::toNativeSeparators(m_file) +
                   QStringLiteral(" nelze uložit."));
        return false;
    }
    m_modified = false;
    return true;
}

void TfrmEditorSestav::reject()
{
    // Saving is tried only after a yes; if it fails, the window stays open with the text. A no
    // drops the edits.
    if (m_modified && ui().confirm(QStringLiteral("Sestava byla změněna. Chcete změny uložit?")) &&
        !save())
        return;
    QDialog::reject();
}
