#pragma once

#include "store/ui/CodeListWindow.h"

class QLineEdit;

// The list of postal codes "Seznam PSČ" over the global free query: PSČ and
// Místo, sorted by a click on a title (the column moves to the first place), and
// found by typing: the typed text locates the first row whose sort field begins
// with it.
class TfrmPsc : public CodeListWindow {
    Q_OBJECT
public:
    TfrmPsc(int mode, QWidget* parent = nullptr);

protected:
    void addRecord() override;
    void editRecord() override;
    void deleteRecord() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search(const QString& text);
    void endSearch();

    QLineEdit* m_search;
};
