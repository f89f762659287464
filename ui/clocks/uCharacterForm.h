#pragma once

#include <QDialog>

#include <optional>

class QComboBox;
class QListWidget;
class QPushButton;

// "Charakterystyka": picks some of the candidate options. The chosen names are kept sorted in
// "Lista opcji", the rest offered (sorted) in "Dostępne opcje".
class TCharacterForm : public QDialog
{
    Q_OBJECT

public:
    TCharacterForm(QWidget *Parent, const QStringList &Candidates, const QStringList &Chosen);

    QStringList Chosen() const;

    // The chosen names joined with "," (empty for none), only when confirmed. A current text
    // beginning with "dowoln" means nothing is chosen yet.
    static std::optional<QString> Choose(QWidget *Parent, const QStringList &Candidates, const QString &Current);

    QListWidget *lbOptions = nullptr;
    QComboBox *cmbAvailable = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnSwap = nullptr;
    QPushButton *btnOK = nullptr;

private:
    void Add();
    void Remove();
    void Swap();
    void Changed();
};
