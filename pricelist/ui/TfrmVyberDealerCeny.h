#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QRadioButton;
class QToolButton;

// "Výběr ceny": the source of one price column of the dealer price list.
class TfrmVyberDealerCeny : public QDialog {
    Q_OBJECT
public:
    enum class Source { Level, BasePrice, None };

    // `caption` names the column ("1. sloupec"); `current` is its source as the
    // settings window shows it, which preselects the choice.
    TfrmVyberDealerCeny(const QString& caption, const QString& current, QWidget* parent = nullptr);

    Source source() const;
    qint64 levelId() const { return m_levelId; }
    const QString& levelCode() const { return m_levelCode; }
    // The level as if chosen in the level list ("...").
    void setLevel(qint64 id, const QString& code);

private:
    void updateControls();
    void chooseLevel();
    void okClicked();

    QRadioButton* m_level;
    QRadioButton* m_base;
    QRadioButton* m_none;
    QLineEdit* m_code;
    QToolButton* m_choose;
    qint64 m_levelId = 0;
    QString m_levelCode;
};

// ChoosePriceColumn: -2 cancelled, -1 "netisknout", 0 the basic sale price,
// otherwise the ID of the chosen price level, whose abbreviation goes into `code`.
int ChoosePriceColumn(const QString& caption, const QString& current, QString& code);
