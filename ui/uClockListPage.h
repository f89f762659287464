#pragma once

#include "ui/uMainFormHooks.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QTreeWidget;

// The future page until a clock editor is installed: the day's clock read-only, one line per
// position (broadcast items below their broadcast).
class TClockListPage : public IClockEditorPage
{
public:
    TClockListPage(TClockModel &Clock, QWidget *Parent);
    ~TClockListPage() override;

    QWidget *Widget() override;
    void ClockChanged() override;
    QAction *MoveUpAction() override { return nullptr; }
    QAction *MoveDownAction() override { return nullptr; }
    QAction *DeleteAction() override { return nullptr; }
    QAction *AddAction() override { return nullptr; }

    QTreeWidget *List() const { return FList; }

private:
    TClockModel &FClock;
    QPointer<QWidget> FWidget; // may go first with its parent
    QLabel *FName;
    QTreeWidget *FList;
};
