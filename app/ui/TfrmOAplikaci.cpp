/*
 * Builds the whole about window in its constructor: three centred labels above one OK button,
 * which closes the dialog. The version comes from AppState::ProgramVersion.
 */
#include "app/ui/TfrmOAplikaci.h"

#include "store/AppState.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmOAplikaci::TfrmOAplikaci(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOAplikaci"));
    setWindowTitle(QStringLiteral("O aplikaci"));

    auto* name = new QLabel(QStringLiteral("Tarvel"), this);
    name->setObjectName(QStringLiteral("lblNazev"));
    QFont big = name->font();
    // Sized relative to the label's own font, so the name grows with the desktop setting: a 10 pt
    // font gives 22 pt.
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    name->setFont(big);
    name->setStyleSheet(QStringLiteral("color: #102a5c;"));
    auto* version =
        new QLabel(QStringLiteral("Verze ") + QLatin1String(AppState::ProgramVersion), this);
    version->setObjectName(QStringLiteral("lblVerze"));
    auto* about = new QLabel(QStringLiteral("Nabídky, adresář zákazníků a ceník zboží a služeb\n"
                                            "pro malé firmy."),
                             this);
    for (QLabel* label : {name, version, about})
        label->setAlignment(Qt::AlignCenter);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    // The button box only emits accepted() for a button of AcceptRole; without this connection OK
    // would leave the window open.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    buttons->setCenterButtons(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 20, 28, 14);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addSpacing(8);
    layout->addWidget(about);
    layout->addSpacing(12);
    layout->addWidget(buttons);
    // Ties the dialog to the size hint of its content, so a longer text enlarges the window and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
