#pragma once

#include <QDialog>

// The about window: the program name and its version, closed by "OK".
class TfrmOAplikaci : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOAplikaci(QWidget* parent = nullptr);
};
