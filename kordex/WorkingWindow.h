#pragma once

#include <QDialog>

class QLabel;

// The small "Pracuji..." window shown while the list is read and while a file is repaired.
class WorkingWindow : public QDialog {
    Q_OBJECT
public:
    explicit WorkingWindow(QWidget* parent = nullptr);
    // Shows the text ("\r" breaks the line) and paints at once.
    void showText(const QString& text);
    // Lets the window repaint during a long operation.
    static void keepPainting();

private:
    QLabel* m_label;
};
