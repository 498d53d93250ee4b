#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class ReportEngine;

// The report designer: the report definition as text (docs/report-format.md) beside
// a live preview of its pages with the data the print window bound to `engine`.
// Each pause in typing re-reads the definition; a faulty definition shows its
// reason and keeps the last good preview. "Uložit" writes the file.
class TfrmEditorSestav : public QDialog {
public:
    TfrmEditorSestav(const QString& file, ReportEngine& engine, QWidget* parent = nullptr);

    bool save();
    void refreshPreview();

    QPlainTextEdit* memDefinice = nullptr;
    QLabel* lblNahled = nullptr;
    QLabel* lblStav = nullptr;
    QSpinBox* edtStrana = nullptr;
    QPushButton* btnUlozit = nullptr;
    QScrollArea* scrNahled = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reject() override;

    QString m_file;
    ReportEngine& m_engine;
    QTimer m_timer;
    bool m_modified = false;
};
