#pragma once

#include "store/ui/CodeListWindow.h"

// The list of price groups "Cenové skupiny" over the main window's adqCenSkup.
class TfrmCenSkup : public CodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCenSkup(int mode, QWidget* parent = nullptr);

protected:
    void addRecord() override;
    void editRecord() override;
    void deleteRecord() override;
};
