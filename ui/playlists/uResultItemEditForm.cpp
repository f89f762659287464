/*
 * Builds the dialog that edits one playlist row, and the masked time field it uses twice. The
 * constructor copies the row's values into FValues, decides from the row's flags which widgets
 * show, and fills them; the model is only read. Values() then returns that copy overlaid with what
 * the widgets hold, so anything the dialog does not edit comes back unchanged. Times travel as
 * milliseconds and are text only inside the time field.
 */
#include "ui/playlists/uResultItemEditForm.h"

#include "core/uArUtils.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TTimeEdit::TTimeEdit(bool HourField, QWidget *Parent) : QLineEdit(Parent), FHourField(HourField)
{
    // The mask fixes the places: digits at 0-1, 3-4, 6-7 and 9-11, separators at 2, 5 and 8.
    // keyPressEvent relies on these positions, so the two must change together.
    setInputMask(u"99:99:99.999"_s);
    setMinimumWidth(fontMetrics().horizontalAdvance(u"00:00:00.0000"_s) + 16);
}

void TTimeEdit::SetMs(int Ms)
{
    setText(MsToHHMMSSmmm(Ms));
}

int TTimeEdit::Ms() const
{
    return TimeTextToMs(text());
}

// Tests a single typed digit before QLineEdit sees it, using the place where it will land. With
// the cursor at 2 in "12:34:56.789", a typed 7 is tested for position 3, the tens of minutes.
// Other keys, such as arrows and deletion, go straight to QLineEdit.
void TTimeEdit::keyPressEvent(QKeyEvent *Event)
{
    const QString Typed = Event->text();
    if (Typed.size() == 1 && Typed.at(0).isDigit()) {
        int Position = cursorPosition();
        // The mask steps over its separators; the digit lands after them.
        if (Position == 2 || Position == 5 || Position == 8)
            ++Position;
        if (!TimeEditAccepts(text(), Position, Typed.at(0), FHourField)) {
            // Accepting the event without passing it on swallows the digit: text and cursor stay
            // as they were.
            Event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(Event);
}

TResultItemEditForm::TResultItemEditForm(const TResultModel &Model, int Line, QWidget *Parent)
    : QDialog(Parent), FValues(Model.EditValues(Line))
{
    setObjectName(u"TResultItemEditForm"_s);
    setWindowTitle(Model.EditCaption(Line));
    // Row may be null, so the uses below test it first. Empty can only be true with a row, which
    // is why its block dereferences Row without another test.
    const TResultSongData *Row = Model.Line(Line);

    auto *Form = new QFormLayout;
    lblArtistCaption = new QLabel(u"Wykonawca:"_s, this);
    lblArtist = new QLabel(Row ? Row->ArtName : QString(), this);
    lblArtist->setObjectName(u"lblArtist"_s);
    lblTitleCaption = new QLabel(u"Tytuł:"_s, this);
    lblTitle = new QLabel(Row ? Row->Title : QString(), this);
    lblTitle->setObjectName(u"lblTitle"_s);
    edtTitle = new QLineEdit(FValues.Comment, this);
    edtTitle->setObjectName(u"edtTitle"_s);
    Form->addRow(lblArtistCaption, lblArtist);
    auto *TitleBox = new QVBoxLayout;
    TitleBox->addWidget(lblTitle);
    TitleBox->addWidget(edtTitle);
    Form->addRow(lblTitleCaption, TitleBox);

    const bool Empty = Row && Row->Empty;
    // Three exclusive cases follow: a song shows lblTitle, a blank shows edtTitle, an empty
    // position shows neither. Empty wins when both flags are set.
    const bool Blank = Row && Row->Blank && !Empty;
    edtTitle->setVisible(Blank);
    lblTitle->setVisible(!Blank && !Empty);
    lblArtist->setVisible(!Empty);
    if (Empty) {
        // An unfilled position says what it is waiting for instead of a song.
        lblArtistCaption->setText(Row->Title);
        QFont Bold = lblArtistCaption->font();
        Bold.setBold(true);
        lblArtistCaption->setFont(Bold);
        lblTitleCaption->setText(u"("_s + Row->CategoryName + u")"_s);
        QFont Italic = lblTitleCaption->font();
        Italic.setItalic(true);
        lblTitleCaption->setFont(Italic);
    }

    edtHour = new TTimeEdit(true, this);
    edtHour->setObjectName(u"edtHour"_s);
    edtHour->SetMs(FValues.Hour);
    chbOwnHour = new QCheckBox(u"Dokładna godzina"_s, this);
    chbOwnHour->setObjectName(u"chbOwnHour"_s);
    chbOwnHour->setChecked(FValues.OwnHour);
    auto *HourRow = new QHBoxLayout;
    HourRow->addWidget(edtHour);
    HourRow->addWidget(chbOwnHour);
    HourRow->addStretch();
    Form->addRow(u"Godzina:"_s, HourRow);

    edtTime = new TTimeEdit(false, this);
    edtTime->setObjectName(u"edtTime"_s);
    edtTime->SetMs(FValues.PlayTime);
    Form->addRow(u"Czas:"_s, edtTime);

    lblFile = new QLabel(u"Plik muzyczny:"_s, this);
    edtFile = new QLineEdit(FValues.FileText, this);
    edtFile->setObjectName(u"edtFile"_s);
    edtFile->setMinimumWidth(360);
    Form->addRow(lblFile, edtFile);
    // The file field is offered for category 1 alone; otherwise it stays hidden and Values()
    // leaves FileText as it was.
    const bool Music = Row && Row->Category == u"1"_s;
    lblFile->setVisible(Music);
    edtFile->setVisible(Music);

    auto *Buttons = new QDialogButtonBox(this);
    QPushButton *Ok = Buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    Ok->setObjectName(u"btnOK"_s);
    Ok->setDefault(true);
    Buttons->addButton(u"Anuluj"_s, QDialogButtonBox::RejectRole)->setObjectName(u"btnCancel"_s);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addWidget(Buttons);
    setMinimumWidth(460);
}

TResultModel::TRowEdit TResultItemEditForm::Values() const
{
    TResultModel::TRowEdit Result = FValues;
    Result.Hour = edtHour->Ms();
    Result.PlayTime = edtTime->Ms();
    Result.OwnHour = chbOwnHour->isChecked();
    // Hidden fields give back what they were shown with.
    if (edtFile->isVisibleTo(this))
        Result.FileText = edtFile->text();
    // isVisibleTo(this) tells whether the field would show if the dialog did. isVisible() would be
    // false once the dialog has closed, and the typed text would be dropped.
    if (edtTitle->isVisibleTo(this))
        Result.Comment = edtTitle->text();
    return Result;
}
