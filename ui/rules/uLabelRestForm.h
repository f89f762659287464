#pragma once

#include <QDialog>

#include <functional>

class QAction;
class QDialogButtonBox;
class QTreeWidget;

// "Blokady etykiet": the labels whose songs are never drawn, edited directly on the program's
// list; OK makes it hold exactly the listed labels and saves it.
class TLabelRestForm : public QDialog
{
    Q_OBJECT
public:
    // LabelExists tells which restricted labels the library still has; by default the songs
    // module's labels (all of them count as present while there is no library).
    using TLabelExists = std::function<bool(int LabelId)>;
    explicit TLabelRestForm(QWidget *Parent = nullptr, TLabelExists LabelExists = {});

    QTreeWidget *lvLabels = nullptr;
    QAction *acnAdd = nullptr;
    QAction *acnDelete = nullptr;

    void accept() override;
    void AddLabel(int Id, const QString &Name);

private:
    void UpdateActions();
    bool FModified = false;
    QDialogButtonBox *FButtons = nullptr;
};
