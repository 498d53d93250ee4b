#pragma once

#include "app/Backup.h"

#include <QDialog>

class QCheckBox;

// The restore dialog "Obnova ze záložní kopie": the open firm and the archive's
// firm, and which parts of the archive to put back. Its "OK" asks for at least
// one part and the overwrite question; "Zpět" cancels.
class TfrmZalObnov : public QDialog {
    Q_OBJECT
public:
    TfrmZalObnov(const QString& activeFirm, const Backup::Archive& archive,
                 QWidget* parent = nullptr);

    Backup::RestoreChoice choice() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirm();

    QCheckBox* m_firma;
    QCheckBox* m_globalni;
    QCheckBox* m_formulare;
};
