#pragma once

#include "store/ui/CodeListWindow.h"

// "Šablony": the offer templates of db().adqNabSablony with OK (mode 1 chooses),
// Storno, Přidat, Opravit and Vyjmout. OK, Opravit and Vyjmout are enabled
// exactly while the list has rows.
class TfrmSablony : public CodeListWindow {
    Q_OBJECT
public:
    explicit TfrmSablony(int mode, QWidget* parent = nullptr);

protected:
    void addRecord() override;
    void editRecord() override;
    void deleteRecord() override;
};
