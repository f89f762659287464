#pragma once

#include <QLineEdit>
#include <QStyledItemDelegate>

// The read-only text a dialog cell shows while it is being edited; a click (or Enter, Space)
// asks for the column's dialog.
class TCellDialogEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TCellDialogEdit(QWidget *Parent);

Q_SIGNALS:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
};

// Draws the clock view's rows (icons, bold flags, the violet of fixed times, the tints of
// broadcast rows) and opens its cell editors: a drop-down for the AND/OR link, a read-only
// text opening the column's dialog for the others.
class TClockViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override;
    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override;
    void destroyEditor(QWidget *Editor, const QModelIndex &Index) const override;
    bool Editing() const { return FEditors > 0; }

Q_SIGNALS:
    void CellDialogRequested(const QModelIndex &Index);
    void LinkChosen(const QModelIndex &Index, bool Any);
    void EditingChanged();

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override;

private:
    mutable int FEditors = 0;
};
