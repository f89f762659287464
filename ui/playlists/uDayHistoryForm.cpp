#include "ui/playlists/uDayHistoryForm.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int LineHeight = 22;

class THistoryItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    QVariant data(int Column, int Role) const override
    {
        if (Role == Qt::SizeHintRole)
            return QSize(-1, LineHeight);
        return QTreeWidgetItem::data(Column, Role);
    }
};

} // namespace

TDayHistoryForm::TDayHistoryForm(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(u"TDayHistoryForm"_s);
    lvHistory = new QTreeWidget(this);
    lvHistory->setObjectName(u"lvHistory"_s);
    lvHistory->setRootIsDecorated(false);
    lvHistory->setUniformRowHeights(true);
    lvHistory->setAllColumnsShowFocus(true);
    lvHistory->setAlternatingRowColors(true);
    lvHistory->setHeaderLabels(ColumnTitles());
    const int Widths[] = {110, 220, 300, 110};
    for (int C = 0; C < 4; ++C)
        lvHistory->header()->resizeSection(C, Widths[C]);
    lblMissing = new QLabel(this);
    lblMissing->setObjectName(u"lblMissing"_s);
    lblMissing->setAlignment(Qt::AlignCenter);
    lblMissing->hide();
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(lvHistory, 1);
    Layout->addWidget(lblMissing, 1);
}

QStringList TDayHistoryForm::ColumnTitles() const
{
    return {u"Godzina"_s, u"Wykonawca"_s, u"Tytuł"_s, u"Czas"_s};
}

void TDayHistoryForm::ShowHistory(const TDayHistoryView &View, bool Loaded, const QString &Missing)
{
    lvHistory->clear();
    QList<QTreeWidgetItem *> Items;
    for (const TDayHistoryView::TLine &Line : View.Lines()) {
        auto *Item = new THistoryItem(QStringList{Line.Hour, Line.Artist, Line.Title, Line.Time});
        if (Line.Blank)
            for (int C = 0; C < 4; ++C)
                Item->setForeground(C, QColor(0x60, 0x60, 0x60));
        Items.append(Item);
    }
    lvHistory->addTopLevelItems(Items);
    lvHistory->setVisible(Loaded);
    lvHistory->setFrameShape(QFrame::NoFrame);
    lblMissing->setText(Missing);
    lblMissing->setVisible(!Loaded);
}

void TDayHistoryForm::Clear()
{
    lvHistory->clear();
    lblMissing->hide();
    lvHistory->show();
}
