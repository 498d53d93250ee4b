#pragma once

#include "store/ui/CodeListWindow.h"

// The list of price levels "Cenové hladiny" over the main window's adqCenHlad.
class TfrmCenHlad : public CodeListWindow {
    Q_OBJECT
public:
    TfrmCenHlad(int mode, bool manage, QWidget* parent = nullptr);

protected:
    void addRecord() override;
    void editRecord() override;
    void deleteRecord() override;
};
