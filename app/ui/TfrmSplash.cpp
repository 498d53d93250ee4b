/*
 * Shows a frameless window of fixed size with the program name, the version and a request to wait.
 * The background, the sheets and the titles are painted in paintEvent() at fixed coordinates,
 * while the version and the waiting text are child labels lying over that picture. Nothing here
 * closes the window or runs a timer; its life is up to the caller.
 */
#include "app/ui/TfrmSplash.h"

#include "store/AppState.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) // start-up dialogs must stack above it
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Tarvel"));
    // The coordinates of the labels and most of those in paintEvent() are laid out for exactly
    // this size.
    setFixedSize(520, 300);

    m_verze = new QLabel(QStringLiteral("Verze ") + QLatin1String(AppState::ProgramVersion), this);
    m_verze->setObjectName(QStringLiteral("lblVerze"));
    m_cekejte = new QLabel(QStringLiteral("Prosím čekejte..."), this);
    m_cekejte->setObjectName(QStringLiteral("lblCekejte"));
    for (QLabel* label : {m_verze, m_cekejte}) {
        // Transparent labels let the painted gradient show through behind the white text.
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        label->setAttribute(Qt::WA_TranslucentBackground);
    }
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 1.05);
    m_verze->setFont(small);
    m_cekejte->setFont(small);
    m_verze->setGeometry(32, 228, 220, 24);
    m_cekejte->setGeometry(32, 256, 300, 24);

    // Centres the window in the area left free by panels. For an area of 1920 x 1040 at the origin
    // the centres are (959, 519) and (259, 149), which puts the corner at (700, 370). Without a
    // screen the position is left to the system.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TfrmSplash::versionText() const
{
    return m_verze->text();
}

void TfrmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, width(), height());
    sky.setColorAt(0.0, QColor(16, 42, 92));
    sky.setColorAt(1.0, QColor(36, 96, 156));
    p.fillRect(rect(), sky);

    // A stack of offer sheets on the right: the program's subject in one picture.
    p.save();
    // Moves the origin to the front sheet's corner, so the sheets and their lines use local
    // coordinates; restore() below brings back window coordinates for the titles.
    p.translate(370, 62);
    // Drawn from back to front so that the front sheet covers the others. The offsets and
    // opacities are (24, -20) with 70, (12, -10) with 110 and (0, 0) with 235.
    for (int i = 2; i >= 0; --i) {
        const QRectF sheet(i * 12.0, i * -10.0, 104, 136);
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.setBrush(QColor(255, 255, 255, i == 0 ? 235 : 70 + 40 * (2 - i)));
        p.drawRoundedRect(sheet, 4, 4);
    }
    p.setPen(QPen(QColor(36, 96, 156), 3, Qt::SolidLine, Qt::RoundCap));
    for (int line = 0; line < 5; ++line) {
        const double y = 24 + line * 18;
        p.drawLine(QPointF(14, y), QPointF(line == 4 ? 54 : 88, y));
    }
    p.setPen(QPen(QColor(220, 140, 30), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(56, 112), QPointF(90, 112));
    p.restore();

    p.setPen(Qt::white);
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 3.4);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(30, 48, 330, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tarvel"));

    QFont subtitle = font();
    subtitle.setPointSizeF(subtitle.pointSizeF() * 1.25);
    p.setFont(subtitle);
    p.setPen(QColor(225, 235, 250));
    p.drawText(QRectF(32, 122, 330, 60), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Nabídky, adresář a ceník\npro malé firmy"));

    p.setPen(QPen(QColor(220, 140, 30), 3));
    p.drawLine(QPointF(32, 210), QPointF(150, 210));
}
