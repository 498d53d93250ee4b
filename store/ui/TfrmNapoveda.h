#pragma once

#include <QWidget>

class QTextBrowser;
class QToolButton;

// The help window: the program's help pages (HTML beside the program), one topic
// page per window, with links between the pages and a contents page. Escape
// closes it.
class TfrmNapoveda : public QWidget {
    Q_OBJECT
public:
    // Opens (or reuses) the help window over the window `from` at the topic page
    // ("pgUvod.htm"). A window of a modal dialog gets its own help window, so that
    // the help stays usable while the dialog runs.
    static TfrmNapoveda* showTopic(const QString& topic, QWidget* from);
    // The help window currently open, if any.
    static TfrmNapoveda* current();

    explicit TfrmNapoveda(QWidget* parent = nullptr);
    void openTopic(const QString& topic);
    QTextBrowser* browser() const { return m_browser; }
    QString topic() const; // file name of the shown page

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateButtons();

    QTextBrowser* m_browser;
    QToolButton* m_back;
    QToolButton* m_forward;
};
