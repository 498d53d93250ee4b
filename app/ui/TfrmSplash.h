#pragma once

#include <QWidget>

class QLabel;

// The borderless picture window shown while the program starts.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    QString versionText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_verze;
    QLabel* m_cekejte;
};
