/*
 * Edits the conditions of a clock item as eight rows of check box, text and "..." button. LoadFrom
 * fills the texts and derives the boxes from them; SaveTo reads the rows back, taking an unchecked
 * one as empty. Characteristic rows get their text from TCharacterForm, label rows from the
 * installed picker or from typing. User edits are announced through Changed.
 */
#include "ui/clocks/uCharacterFrame.h"

#include "core/uArUtils.h"
#include "ui/clocks/uCharacterForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

TLabelPicker &LabelPicker()
{
    // Created on first use, so a picker can be installed at any point of start-up. Until then it
    // is an empty function, which tests as false.
    static TLabelPicker Picker;
    return Picker;
}

const std::array<QString, TCharacterFrame::RowCount> RowTexts = {
    u"Etykieta 1"_s, u"Etykieta 2"_s, u"Typ"_s, u"Nastrój"_s, u"Tempo"_s, u"Wokal"_s, u"Język"_s, u"Lata"_s};

// Rows 0 and 1 are the labels, the characteristics follow in kind order.
std::optional<TCharKind> RowKind(int Row)
{
    // Row 2 becomes kind number 0 and row 7 number 5. Rows 0 and 1 ask for -2 and -1, and callers
    // take an empty result as a label row.
    return CharKindFromNumber(Row - 2);
}

QStringList AllOptionNames(TCharKind Kind)
{
    QStringList Names;
    const auto Lists = CharOptionLists();
    // Without loaded option lists the loop does not run and the result is empty.
    for (int I = 0; Lists && I < Lists->OptionCount(Kind); ++I)
        Names << Lists->OptionName(Kind, I);
    return Names;
}

} // namespace

// Install the picker before building frames: the constructor uses it to decide whether label rows
// are read-only and show their button, and does not look again.
void SetClockLabelPicker(TLabelPicker Picker)
{
    LabelPicker() = std::move(Picker);
}

TCharacterFrame::TCharacterFrame(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(u"TCharacterFrame"_s);
    cmbAny = new QComboBox(this);
    cmbAny->setObjectName(u"cmbAny"_s);
    cmbAny->addItems({u"Wszystkie warunki spełnione"_s, u"Dowolny z waruków spełniony"_s});
    // activated comes only from the user's choice, so setting the index in LoadFrom does not emit
    // Changed.
    connect(cmbAny, &QComboBox::activated, this, &TCharacterFrame::Changed);
    auto *Grid = new QGridLayout;
    for (int Row = 0; Row < RowCount; ++Row) {
        auto *Box = new QCheckBox(RowTexts.at(Row), this);
        Box->setObjectName(u"chbRow%1"_s.arg(Row));
        auto *Edit = new QLineEdit(this);
        Edit->setObjectName(u"edtRow%1"_s.arg(Row));
        Edit->setReadOnly(RowKind(Row) || LabelPicker() != nullptr);
        Edit->installEventFilter(this);
        auto *Button = new QToolButton(this);
        Button->setObjectName(u"btnRow%1"_s.arg(Row));
        Button->setText(u"..."_s);
        Button->setVisible(RowKind(Row) || LabelPicker() != nullptr);
        chbRows.at(Row) = Box;
        edtRows.at(Row) = Edit;
        btnRows.at(Row) = Button;
        // The box starts unchecked and toggled has not fired yet, so the disabled state is set by
        // hand.
        RowChecked(Row, false);
        // Unlike activated and textEdited, toggled also fires for setChecked, so LoadFrom emits
        // Changed for each box it flips.
        connect(Box, &QCheckBox::toggled, this, [this, Row](bool On) {
            RowChecked(Row, On);
            Q_EMIT Changed();
        });
        connect(Button, &QToolButton::clicked, this, [this, Row] { Choose(Row); });
        connect(Edit, &QLineEdit::textEdited, this, &TCharacterFrame::Changed);
        Grid->addWidget(Box, Row, 0);
        Grid->addWidget(Edit, Row, 1);
        Grid->addWidget(Button, Row, 2);
    }
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(cmbAny);
    Layout->addLayout(Grid);
    Layout->addStretch(1);
}

void TCharacterFrame::RowChecked(int Row, bool On)
{
    edtRows.at(Row)->setEnabled(On);
    btnRows.at(Row)->setEnabled(On);
}

bool TCharacterFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonDblClick)
        for (int Row = 0; Row < RowCount; ++Row)
            if (Watched == edtRows.at(Row) && edtRows.at(Row)->isEnabled() && btnRows.at(Row)->isVisible()) {
                Choose(Row);
                return true;
            }
    return QWidget::eventFilter(Watched, Event);
}

void TCharacterFrame::Choose(int Row)
{
    std::optional<QString> Text;
    if (const std::optional<TCharKind> Kind = RowKind(Row))
        Text = TCharacterForm::Choose(this, AllOptionNames(*Kind), edtRows.at(Row)->text());
    else if (LabelPicker())
        Text = LabelPicker()(this);
    // No value means cancelled and leaves the row alone; a confirmed empty text is written.
    // setText does not fire textEdited, hence the explicit Changed below.
    if (!Text)
        return;
    edtRows.at(Row)->setText(*Text);
    Q_EMIT Changed();
}

void TCharacterFrame::LoadFrom(const TObjProperties &Properties)
{
    // any set to true stands for the first entry, where all conditions must hold; SaveTo uses the
    // same mapping.
    cmbAny->setCurrentIndex(Properties.any ? 0 : 1);
    edtRows.at(0)->setText(Properties.lab1);
    edtRows.at(1)->setText(Properties.lab2);
    for (TCharKind Kind : AllCharKinds)
        edtRows.at(CharKindNumber(Kind) + 2)->setText(ConditionText(Properties.List(Kind), Kind));
    // Runs after all the texts are set, because a row counts as used exactly when its text is not
    // empty.
    for (int Row = 0; Row < RowCount; ++Row)
        chbRows.at(Row)->setChecked(!edtRows.at(Row)->text().isEmpty());
}

void TCharacterFrame::SaveTo(TObjProperties &Properties) const
{
    Properties.any = cmbAny->currentIndex() == 0;
    // An unchecked row saves as empty even though its text stays visible in the disabled field.
    auto Text = [this](int Row) { return chbRows.at(Row)->isChecked() ? edtRows.at(Row)->text() : QString(); };
    Properties.lab1 = Text(0);
    Properties.lab2 = Text(1);
    for (TCharKind Kind : AllCharKinds) {
        QList<int> Ids;
        const QString Names = Text(CharKindNumber(Kind) + 2);
        // A name without an option is kept as -1, so that the condition still excludes songs.
        for (const QString &Name : Names.split(u',', Qt::SkipEmptyParts))
            Ids << CharOptionId(Kind, Name.trimmed());
        Properties.List(Kind) = Ids;
    }
}

void TCharacterFrame::SetReadOnly(bool Value)
{
    setEnabled(!Value);
}
