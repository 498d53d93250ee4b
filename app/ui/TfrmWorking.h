#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The working window "Pracuji...": shown without being modal while an operation
// runs on the GUI thread; its "Zrušit" button sets CancelRequested.
class TfrmWorking : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWorking(QWidget* parent = nullptr);
    void setText(const QString& text);
    void setCancelVisible(bool visible);
    QString text() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_text;
    QPushButton* m_cancel;
};
