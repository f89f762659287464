#pragma once

#include <QDialog>

class QAction;
class QListWidget;
class QPushButton;

// "Audycje": the broadcasts of BroadcastList, each built in the clock editor's broadcast mode.
// The list is written when the window closes, if anything changed.
class TBroadcastForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBroadcastForm(QWidget *Parent = nullptr);

    void FillList(int SelectId = -1);
    int SelectedId() const;

    void NewBroadcast();
    void EditBroadcast();
    void CopyBroadcast();
    void DeleteBroadcast();

    QListWidget *lbBroadcasts = nullptr;
    QAction *acnNew = nullptr;
    QAction *acnCopy = nullptr;
    QAction *acnDelete = nullptr;
    QAction *acnEdit = nullptr;
    QPushButton *btnClose = nullptr;

public Q_SLOTS:
    void done(int Result) override;

private:
    void UpdateActions();
};

void ShowBroadcastForm(QWidget *Parent);
