/*
 * Paints the clock rows from the model's roles and runs their cell editors. The link column gets a
 * combo box whose choice is reported by LinkChosen; other columns get a read-only text that closes
 * on a click and then asks for a dialog through CellDialogRequested. The delegate writes nothing
 * to the model itself, so receivers of these signals have to make the change. FEditors counts
 * editors from createEditor to destroyEditor.
 */
#include "ui/clocks/uClockViewDelegate.h"

#include "clocks/uClockTreeModel.h"
#include "ui/clocks/uClockIcons.h"

#include <QComboBox>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

TCellDialogEdit::TCellDialogEdit(QWidget *Parent) : QLineEdit(Parent)
{
    setReadOnly(true);
    setObjectName(u"edtCell"_s);
}

void TCellDialogEdit::mousePressEvent(QMouseEvent *Event)
{
    // The base class finishes with the press first, because Clicked makes the delegate close this
    // editor.
    QLineEdit::mousePressEvent(Event);
    Q_EMIT Clicked();
}

void TCellDialogEdit::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter || Event->key() == Qt::Key_Space) {
        Q_EMIT Clicked();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

QSize TClockViewDelegate::sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    QSize Size = QStyledItemDelegate::sizeHint(Option, Index);
    // Rows are 24 pixels high whatever the font; only the width comes from the base class.
    Size.setHeight(24);
    return Size;
}

void TClockViewDelegate::initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const
{
    QStyledItemDelegate::initStyleOption(Option, Index);
    if (Index.data(TClockTreeModel::BoldRole).toBool())
        Option->font.setBold(true);
    // Selection wins over violet: selected text is drawn with HighlightedText, so the Text colour
    // would not show there.
    const bool Selected = Option->state & QStyle::State_Selected;
    if (Selected)
        Option->palette.setColor(QPalette::HighlightedText, Qt::white);
    else if (Index.data(TClockTreeModel::VioletRole).toBool())
        Option->palette.setColor(QPalette::Text, QColor(64, 0, 128));
    if (ClockColumnAt(Index.column()) == TClockColumn::Name) {
        Option->icon = ClockKindIcon(ClockObjTypeFromNumber(Index.data(TClockTreeModel::KindRole).toInt()));
        // Without this flag the style neither reserves room for the icon nor draws it.
        Option->features |= QStyleOptionViewItem::HasDecoration;
    }
    const bool BroadcastRow = Index.data(TClockTreeModel::BroadcastRowRole).toBool();
    // The row number counts within the parent, so the first child of every parent starts with the
    // lighter tint.
    const bool Odd = Index.row() % 2;
    const QColor Tint = BroadcastRow ? (Odd ? QColor(236, 228, 246) : QColor(245, 240, 251))
                                     : (Odd ? QColor(238, 244, 250) : QColor(255, 255, 255));
    Option->backgroundBrush = Tint;
}

QWidget *TClockViewDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &, const QModelIndex &Index) const
{
    // Raised before the signal, so that a listener calling Editing() already gets true.
    ++FEditors;
    Q_EMIT const_cast<TClockViewDelegate *>(this)->EditingChanged();
    // Rows may move or vanish before the queued call below runs; a persistent index follows the
    // cell or turns invalid.
    const QPersistentModelIndex Cell(Index);
    auto *Self = const_cast<TClockViewDelegate *>(this);
    if (ClockColumnAt(Index.column()) == TClockColumn::Link) {
        auto *Box = new QComboBox(Parent);
        Box->setObjectName(u"cmbLink"_s);
        Box->addItems({u"AND"_s, u"OR"_s});
        // activated fires only for the user's pick, so filling the box in setEditorData commits
        // nothing. The commit must precede the close, which disposes of the box.
        connect(Box, &QComboBox::activated, Self, [Self, Box] {
            Q_EMIT Self->commitData(Box);
            Q_EMIT Self->closeEditor(Box);
        });
        return Box;
    }
    auto *Edit = new TCellDialogEdit(Parent);
    connect(Edit, &TCellDialogEdit::Clicked, Self, [Self, Edit, Cell] {
        // The dialog answers for the cell; the text field has done its part. The dialog opens
        // after the click is over: its event loop deletes the closed text field.
        Q_EMIT Self->closeEditor(Edit);
        QMetaObject::invokeMethod(
            Self,
            [Self, Cell] {
                if (Cell.isValid())
                    Q_EMIT Self->CellDialogRequested(Cell);
            },
            Qt::QueuedConnection);
    });
    return Edit;
}

void TClockViewDelegate::setEditorData(QWidget *Editor, const QModelIndex &Index) const
{
    if (auto *Box = qobject_cast<QComboBox *>(Editor))
        Box->setCurrentIndex(Index.data().toString() == u"OR"_s ? 1 : 0);
    else if (auto *Edit = qobject_cast<QLineEdit *>(Editor))
        Edit->setText(Index.data().toString());
}

void TClockViewDelegate::setModelData(QWidget *Editor, QAbstractItemModel *, const QModelIndex &Index) const
{
    if (auto *Box = qobject_cast<QComboBox *>(Editor))
        Q_EMIT const_cast<TClockViewDelegate *>(this)->LinkChosen(Index, Box->currentIndex() == 0);
}

void TClockViewDelegate::destroyEditor(QWidget *Editor, const QModelIndex &Index) const
{
    // The count drops before EditingChanged goes out: closing the only editor takes it from 1 to
    // 0, and Editing() then answers false. It is held at zero from below.
    FEditors = std::max(0, FEditors - 1);
    QStyledItemDelegate::destroyEditor(Editor, Index);
    Q_EMIT const_cast<TClockViewDelegate *>(this)->EditingChanged();
}
