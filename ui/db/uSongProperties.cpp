/*
 * Edits song properties in one tabbed dialog that serves four modes: a new song, one library song,
 * several songs at once and an import candidate. The static openers build the dialog, load a
 * record where the mode has one and run it modally. accept() validates, then stores through
 * WriteSong or MultiEdit; for an import it just closes, and EditCandidate calls WriteCandidate.
 * Artist, album and label ids and the file's folder and name live in members beside the fields
 * that show them, so each pair must change together. Parallel tables drive the characteristic, cue
 * and rule controls.
 */
#include "ui/db/uSongProperties.h"

#include "core/uArUtils.h"
#include "db/uDBSongsModule.h"
#include "db/uSongData.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"
#include "rules/uArTimeRanges.h"
#include "ui/core/uDialogParts.h"
#include "ui/db/uAdditionalFieldDlg.h"
#include "ui/db/uAlbumsDlg.h"
#include "ui/db/uArtistsForm.h"
#include "ui/db/uLabelsForm.h"
#include "ui/db/uLibraryUserIO.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The Char tables, cmbChars and CharOf share one index, so a change of order must be made in all
// of them. Index 2, for example, is the opening tempo: kind Tempo, name "TempoIn", field
// TempoInId. The three tempo rows take their options from the same kind.
constexpr TCharKind CharKinds[7] = {TCharKind::Type,  TCharKind::Tempo,      TCharKind::Tempo,   TCharKind::Tempo,
                                    TCharKind::Vocal, TCharKind::Atmosphere, TCharKind::Language};
const char16_t *const CharCaptions[7] = {
    u"T&yp:", u"&Tempo:", u"Tempo &początkowe:", u"Tempo &końcowe:", u"&Wokal:", u"&Nastrój:", u"&Język:"};
const char16_t *const CharNames[7] = {u"Type", u"Tempo", u"TempoIn", u"TempoOut", u"Vocal", u"Atmosphere", u"Language"};
constexpr TMultiEditField CharFields[7] = {
    TMultiEditField::Type,  TMultiEditField::Tempo,      TMultiEditField::TempoIn, TMultiEditField::TempoOut,
    TMultiEditField::Vocal, TMultiEditField::Atmosphere, TMultiEditField::Language};
// The cue points in the order of the "Czasy" page. Outro, fade out and new end stand at the
// song's end when unchecked; the others are unset.
struct TCueField
{
    const char16_t *Caption;
    const char16_t *Name;
    // A pointer to member, so that LoadSong and WriteSong can handle the seven cues in one loop.
    int TDBSongCues::*Value;
    bool AtEndWhenUnchecked;
};
constexpr TCueField CueFields[7] = {
    {u"Intro:", u"Intro", &TDBSongCues::Intro, false},     {u"Outro:", u"Outro", &TDBSongCues::Outro, true},
    {u"Fade in:", u"FadeIn", &TDBSongCues::FadeIn, false}, {u"Fade out:", u"FadeOut", &TDBSongCues::FadeOut, true},
    {u"Mix:", u"Mix", &TDBSongCues::Mix, false},           {u"Nowy początek:", u"NBegin", &TDBSongCues::NBegin, false},
    {u"Nowy koniec:", u"NEnd", &TDBSongCues::NEnd, true},
};
const char16_t *const RuleCaptions[4] = {u"Blokada czasowa 1:", u"Blokada czasowa 2:", u"Blokada czasowa 3:",
                                         u"Blokada częstotliwości:"};
constexpr TMultiEditField RuleFields[4] = {TMultiEditField::TimeRest, TMultiEditField::TimeRest2,
                                           TMultiEditField::TimeRest3, TMultiEditField::FreqGroup};
// "None" of the year box, shown empty.
constexpr int NoYear = 1899;

// Returns a pointer into Song, used both to read and to write, so it must not outlive Song. Index
// has to be 0 to 6; it is not checked.
int *CharOf(TDBSong &Song, int Index)
{
    TDBSongChars &C = Song.Chars;
    int *const Chars[7] = {&C.TypeId,  &C.TempoId,      &C.TempoInId, &C.TempoOutId,
                           &C.VocalId, &C.AtmosphereId, &C.LanguageId};
    return Chars[Index];
}

// Works like CharOf for the four rules, with Index from 0 to 3.
int *RuleOf(TDBSong &Song, int Index)
{
    int *const Rules[4] = {&Song.Time_Rest, &Song.Time_Rest2, &Song.Time_Rest3, &Song.Freq_Rest};
    return Rules[Index];
}

// Every part of the pattern is optional, so an empty or half-typed time passes here and is left to
// Validate. "3:25.5" can be typed, while "3:75" stops at the 5, because a two-digit group must
// begin with 0 to 5.
QLineEdit *TimeEdit(QWidget *Parent, const QString &Name)
{
    auto *Edit = new QLineEdit(Parent);
    Edit->setObjectName(Name);
    // Minutes and seconds start with 0 to 5.
    Edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(u"\\d{0,2}(:[0-5]?\\d?(:[0-5]?\\d?)?)?(\\.\\d{0,3})?"_s), Edit));
    Edit->setPlaceholderText(u"00:00:00.000"_s);
    Edit->setMaximumWidth(120);
    return Edit;
}

// The entry "Dowolny" of the characteristics.
constexpr int AnyOption = -2;

// A value that is not in the box selects the first entry, which for the characteristics is
// "Dowolny". An empty box stays without a current entry.
void SelectData(QComboBox *Box, int Value)
{
    const int Index = Box->findData(Value);
    Box->setCurrentIndex(std::max(0, Index));
}

} // namespace

// ---- Openers ----------------------------------------------------------------------------

bool TSongProperties::NewSong(QWidget *Parent, int &NewId)
{
    TSongProperties Dialog(TMode::New, Parent);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    // accept() had StoreNewSong fill FNewId. A cancelled dialog leaves NewId as the caller set it.
    NewId = Dialog.FNewId;
    return NewId >= 0;
}

bool TSongProperties::EditSong(QWidget *Parent, int Id)
{
    if (!SongsModule)
        return false;
    const std::optional<TDBSong> Copy = SongsModule->SongCopy(Id);
    if (!Copy)
        return false;
    TSongProperties Dialog(TMode::Edit, Parent);
    // The controls are filled from this copy. On "OK" accept() fetches the song again by the id
    // kept in FSongIds.
    Dialog.LoadSong(*Copy);
    Dialog.FSongIds = {Id};
    return Dialog.exec() == QDialog::Accepted;
}

bool TSongProperties::EditSongs(QWidget *Parent, const QList<int> &Ids)
{
    // No song is loaded: the controls start at their defaults, and a value counts once its row's
    // toggle button is pressed.
    TSongProperties Dialog(TMode::Multi, Parent);
    Dialog.FSongIds = Ids;
    return Dialog.exec() == QDialog::Accepted;
}

bool TSongProperties::EditCandidate(QWidget *Parent, TSongData &Candidate)
{
    TSongProperties Dialog(TMode::Import, Parent);
    Dialog.LoadCandidate(Candidate);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    // The closed dialog still holds its controls, so they are read after exec(). A cancelled
    // dialog leaves Candidate unchanged.
    Dialog.WriteCandidate(Candidate);
    return true;
}

// ---- Construction -----------------------------------------------------------------------

TSongProperties::TSongProperties(TMode Mode, QWidget *Parent) : QDialog(Parent), FMode(Mode)
{
    setObjectName(u"TSongProperties"_s);
    setWindowTitle(u"Właściwości utworu"_s);
    auto *Layout = new QVBoxLayout(this);
    pgcTabs = new QTabWidget(this);
    pgcTabs->setObjectName(u"pgcTabs"_s);
    // The order matters twice. The ZAIKS tab connects to fields the Info tab creates, and Validate
    // opens tabs by number, 0 for "Info" and 2 for "Czasy".
    pgcTabs->addTab(CreateInfoTab(), u"Info"_s);
    pgcTabs->addTab(CreateCharsTab(), u"Charakterystyka"_s);
    pgcTabs->addTab(CreateTimesTab(), u"Czasy"_s);
    pgcTabs->addTab(CreateRecordingTab(), u"Nagranie"_s);
    pgcTabs->addTab(CreateZaiksTab(), u"ZAIKS"_s);
    pgcTabs->addTab(CreateRulesTab(), u"Parametry losowania"_s);
    pgcTabs->addTab(CreateFieldsTab(), u"Dodatkowe pola"_s);
    Layout->addWidget(pgcTabs);
    Layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    // The creation date is the moment the dialog opens, not the moment of storing. An edited song
    // brings its own date through LoadSong.
    if (FMode == TMode::New)
        FCreateDate = NowDateTime();
    // Finds tabs by caption and reaches into the layout of the Info page, so it has to follow the
    // creation of all the tabs.
    ApplyMode();
    // Every tab's caption whole: the last one was cut to "Dodat…" at the old width.
    pgcTabs->tabBar()->setElideMode(Qt::ElideNone);
    pgcTabs->setUsesScrollButtons(false);
    // The window is at least 620 wide and grows with the captions: a tab bar of 700 gives 740.
    resize(std::max(620, pgcTabs->tabBar()->sizeHint().width() + 40), 520);
}

// Wraps a control, with an optional button beside it, in a box for a form row. In Multi mode a row
// with a Toggle also gets a check button that enables the control and is kept in Toggles, where
// MultiEdit looks up which properties to change. The control becomes a child of the box, which is
// why ApplyMode hides the artist and album rows through parentWidget().
QWidget *TSongProperties::Row(QWidget *Control, std::optional<TMultiEditField> Toggle, QWidget *Extra)
{
    auto *Box = new QWidget;
    auto *Layout = new QHBoxLayout(Box);
    Layout->setContentsMargins(0, 0, 0, 0);
    if (Toggle && FMode == TMode::Multi) {
        auto *Button = new QToolButton(Box);
        Button->setCheckable(true);
        Button->setText(u"✓"_s);
        Button->setToolTip(u"Zmień tę właściwość we wszystkich zaznaczonych utworach"_s);
        // The control's three-letter prefix is replaced, so "edtInfo" gives "tglInfo". The control
        // needs its object name before it is passed in.
        Button->setObjectName(u"tgl"_s + Control->objectName().mid(3));
        Toggles[*Toggle] = Button;
        Control->setEnabled(false);
        connect(Button, &QToolButton::toggled, Control, &QWidget::setEnabled);
        if (Extra)
            connect(Button, &QToolButton::toggled, Extra, &QWidget::setEnabled);
        Layout->addWidget(Button);
    }
    Layout->addWidget(Control, 1);
    if (Extra) {
        Extra->setEnabled(!(Toggle && FMode == TMode::Multi));
        Layout->addWidget(Extra);
    }
    return Box;
}

QWidget *TSongProperties::CreateInfoTab()
{
    auto *Page = new QWidget;
    auto *Form = new QFormLayout(Page);
    cmbCategory = new QComboBox(Page);
    cmbCategory->setObjectName(u"cmbCategory"_s);
    // The category id travels as item data and is what gets stored. Without ArOptions the box
    // stays empty, and WriteSong and MultiEdit fall back to category 1.
    if (ArOptions) {
        QList<QPair<QString, int>> Categories;
        ArOptions->Categories().AddDatabaseCategories(Categories);
        for (const auto &[Name, Id] : std::as_const(Categories))
            cmbCategory->addItem(Name, Id);
    }
    Form->addRow(u"&Kategoria nagrania:"_s, Row(cmbCategory, TMultiEditField::Category));
    const bool Import = FMode == TMode::Import;
    edtArtist = new QLineEdit(Page);
    edtArtist->setObjectName(u"edtArtist"_s);
    // Outside an import the artist can be changed only through the picker, which keeps the shown
    // name and FArtistId in step.
    edtArtist->setReadOnly(!Import);
    // setText() cuts a text at this length. An import therefore gets QLineEdit's default limit, so
    // names over 50 characters arrive whole.
    edtArtist->setMaxLength(Import ? 32767 : 50);
    btnArtist = new QPushButton(u"Edycja"_s, Page);
    btnArtist->setObjectName(u"btnArtist"_s);
    btnArtist->setVisible(!Import);
    connect(btnArtist, &QPushButton::clicked, this, &TSongProperties::ChooseArtist);
    Form->addRow(u"&Wykonawca:"_s, Row(edtArtist, std::nullopt, btnArtist));
    edtTitle = new QLineEdit(Page);
    edtTitle->setObjectName(u"edtTitle"_s);
    edtTitle->setMaxLength(Import ? 32767 : 50);
    Form->addRow(u"&Tytuł:"_s, edtTitle);
    edtAlbum = new QLineEdit(Page);
    edtAlbum->setObjectName(u"edtAlbum"_s);
    edtAlbum->setReadOnly(!Import);
    btnAlbum = new QPushButton(u"Edycja"_s, Page);
    btnAlbum->setObjectName(u"btnAlbum"_s);
    btnAlbum->setEnabled(false);
    btnAlbum->setVisible(!Import);
    connect(btnAlbum, &QPushButton::clicked, this, &TSongProperties::ChooseAlbum);
    Form->addRow(u"&Album:"_s, Row(edtAlbum, std::nullopt, btnAlbum));
    edtInfo = new QLineEdit(Page);
    edtInfo->setObjectName(u"edtInfo"_s);
    Form->addRow(Import ? u"Opis:"_s : u"&Opis:"_s, Row(edtInfo, TMultiEditField::Info));
    return Page;
}

QWidget *TSongProperties::CreateCharsTab()
{
    auto *Page = new QWidget;
    auto *Form = new QFormLayout(Page);
    for (int Which = 0; Which < 2; ++Which) {
        // References to the member pointers, so the assignments below set edtLabel1 or edtLabel2
        // and the matching button.
        QLineEdit *&Edit = Which == 0 ? edtLabel1 : edtLabel2;
        QPushButton *&Button = Which == 0 ? btnLabel1 : btnLabel2;
        Edit = new QLineEdit(Page);
        Edit->setObjectName(Which == 0 ? u"edtLabel1"_s : u"edtLabel2"_s);
        Edit->setReadOnly(true);
        Button = new QPushButton(u"Edycja"_s, Page);
        Button->setObjectName(Which == 0 ? u"btnLabel1"_s : u"btnLabel2"_s);
        connect(Button, &QPushButton::clicked, this, [this, Which] { ChooseLabel(Which); });
        Form->addRow(Which == 0 ? u"Etykieta &1:"_s : u"Etykieta &2:"_s,
                     Row(Edit, Which == 0 ? TMultiEditField::Label1 : TMultiEditField::Label2, Button));
    }
    for (int I = 0; I < 7; ++I) {
        auto *Box = new QComboBox(Page);
        Box->setObjectName(u"cmb"_s + QString::fromUtf16(CharNames[I]));
        // Must be the first entry, as SelectData falls back to index 0. If there is no option list
        // for the kind, it is the only one.
        Box->addItem(u"Dowolny"_s, AnyOption);
        if (const TCharOptionList *Options = OptionsOf(CharKinds[I]))
            for (int J = 0; J < Options->Count(); ++J)
                Box->addItem(Options->NameAt(J), Options->IdAt(J));
        cmbChars[I] = Box;
        Form->addRow(QString::fromUtf16(CharCaptions[I]), Row(Box, CharFields[I]));
    }
    spnYear = new QSpinBox(Page);
    spnYear->setObjectName(u"spnYear"_s);
    spnYear->setRange(NoYear, 2999);
    // A spin box shows this text in place of its minimum, here NoYear. It is a space because Qt
    // takes an empty string as no special text, and 1899 would then be shown.
    spnYear->setSpecialValueText(u" "_s);
    spnYear->setValue(NoYear);
    Form->addRow(u"&Rok:"_s, Row(spnYear, TMultiEditField::Year));
    return Page;
}

QWidget *TSongProperties::CreateTimesTab()
{
    auto *Page = new QWidget;
    auto *Form = new QFormLayout(Page);
    edtTime = TimeEdit(Page, u"edtTime"_s);
    auto *TimeRow = new QWidget(Page);
    auto *TimeLayout = new QHBoxLayout(TimeRow);
    TimeLayout->setContentsMargins(0, 0, 0, 0);
    TimeLayout->addWidget(edtTime);
    TimeLayout->addWidget(new QLabel(u"(hh:mm:ss.ms)"_s, TimeRow));
    TimeLayout->addStretch();
    Form->addRow(u"Czas:"_s, TimeRow);
    for (int I = 0; I < 7; ++I) {
        chbCues[I] = new QCheckBox(QString::fromUtf16(CueFields[I].Caption), Page);
        chbCues[I]->setObjectName(u"chb"_s + QString::fromUtf16(CueFields[I].Name));
        edtCues[I] = TimeEdit(Page, u"edt"_s + QString::fromUtf16(CueFields[I].Name));
        edtCues[I]->setEnabled(false);
        // Unchecking a cue disables its field but leaves the text there. WriteSong goes by the
        // check box and ignores that text.
        connect(chbCues[I], &QCheckBox::toggled, edtCues[I], &QWidget::setEnabled);
        Form->addRow(chbCues[I], edtCues[I]);
    }
    return Page;
}

QWidget *TSongProperties::CreateRecordingTab()
{
    auto *Page = new QWidget;
    auto *Form = new QFormLayout(Page);
    edtCompress = new QLineEdit(Page);
    edtCompress->setObjectName(u"edtCompress"_s);
    edtCompress->setMaxLength(30);
    Form->addRow(u"Kompresja:"_s, Row(edtCompress, TMultiEditField::Compress));
    spnFrequency = new QSpinBox(Page);
    spnFrequency->setObjectName(u"spnFrequency"_s);
    spnFrequency->setRange(-1, 1000000);
    spnFrequency->setSpecialValueText(u" "_s);
    // The minimum -1 shows as blank, like the year's, and is stored as -1.
    spnFrequency->setValue(-1);
    spnFrequency->setSuffix(u" Hz"_s);
    Form->addRow(u"Częstotliwość próbkowania:"_s, Row(spnFrequency, TMultiEditField::Frequency));
    cmbMode = new QComboBox(Page);
    cmbMode->setObjectName(u"cmbMode"_s);
    // The index itself is the stored mode, 0 to 2, so the order of these entries must not change.
    cmbMode->addItems({u"Nieznany"_s, u"Stereo"_s, u"Mono"_s});
    cmbMode->setCurrentIndex(1);
    Form->addRow(u"Tryb:"_s, Row(cmbMode, TMultiEditField::Mode));
    edtQuality = new QLineEdit(Page);
    edtQuality->setObjectName(u"edtQuality"_s);
    Form->addRow(u"Jakość:"_s, Row(edtQuality, TMultiEditField::Quality));
    edtPath = new QLineEdit(Page);
    edtPath->setObjectName(u"edtPath"_s);
    // What gets stored is FFolder and FFileName, set by Browse or LoadSong. This field just shows
    // them.
    edtPath->setReadOnly(true);
    btnBrowse = new QPushButton(u"Przeglądaj"_s, Page);
    btnBrowse->setObjectName(u"btnBrowse"_s);
    connect(btnBrowse, &QPushButton::clicked, this, &TSongProperties::Browse);
    Form->addRow(FMode == TMode::Multi ? u"Ścieżka:"_s : u"Ścieżka/plik muzyczny:"_s,
                 Row(edtPath, TMultiEditField::Path, btnBrowse));
    edtCode = new QLineEdit(Page);
    edtCode->setObjectName(u"edtCode"_s);
    edtCode->setMaxLength(10);
    Form->addRow(u"Kod:"_s, Row(edtCode, TMultiEditField::Code));
    lblCreated = new QLabel(Page);
    lblCreated->setObjectName(u"lblCreated"_s);
    Form->addRow(u"Wgrano:"_s, lblCreated);
    return Page;
}

QWidget *TSongProperties::CreateZaiksTab()
{
    auto *Page = new QWidget;
    auto *Form = new QFormLayout(Page);
    const auto Edit = [Page](const QString &Name, bool ReadOnly) {
        auto *E = new QLineEdit(Page);
        E->setObjectName(Name);
        E->setReadOnly(ReadOnly);
        return E;
    };
    edtZArtist = Edit(u"edtZArtist"_s, true);
    edtZTitle = Edit(u"edtZTitle"_s, true);
    edtZAlbum = Edit(u"edtZAlbum"_s, true);
    edtComposer = Edit(u"edtComposer"_s, false);
    edtAuthor = Edit(u"edtAuthor"_s, false);
    edtProducer = Edit(u"edtProducer"_s, false);
    edtCompany = Edit(u"edtCompany"_s, false);
    edtPublYear = Edit(u"edtPublYear"_s, false);
    // Takes up to four digits. An empty field is allowed and is stored as -1.
    edtPublYear->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,4}"_s), edtPublYear));
    edtPublYear->setMaximumWidth(80);
    // The three read-only fields repeat the Info tab's texts. The connections exist before
    // anything is loaded, so loading fills the copies too, and WriteSong reads the originals.
    connect(edtArtist, &QLineEdit::textChanged, edtZArtist, &QLineEdit::setText);
    connect(edtTitle, &QLineEdit::textChanged, edtZTitle, &QLineEdit::setText);
    connect(edtAlbum, &QLineEdit::textChanged, edtZAlbum, &QLineEdit::setText);
    Form->addRow(u"Wykonawca:"_s, edtZArtist);
    Form->addRow(u"Tytuł:"_s, edtZTitle);
    Form->addRow(u"Album:"_s, edtZAlbum);
    Form->addRow(u"Kompozytor:"_s, edtComposer);
    Form->addRow(u"Autor tekstu:"_s, edtAuthor);
    Form->addRow(u"Producent:"_s, edtProducer);
    Form->addRow(u"Wydawca:"_s, edtCompany);
    Form->addRow(u"Rok wydania:"_s, edtPublYear);
    return Page;
}

QWidget *TSongProperties::CreateRulesTab()
{
    auto *Page = new QWidget;
    auto *Form = new QFormLayout(Page);
    for (int I = 0; I < 4; ++I) {
        auto *Check = new QCheckBox(QString::fromUtf16(RuleCaptions[I]), Page);
        Check->setObjectName(I < 3 ? u"chbTimeRest%1"_s.arg(I + 1) : u"chbFreqGroup"_s);
        auto *Box = new QComboBox(Page);
        Box->setObjectName(I < 3 ? u"cmbTimeRest%1"_s.arg(I + 1) : u"cmbFreqGroup"_s);
        // Names are collected first so that they can be sorted by the rules of the user's
        // language; each id stays with its name as item data. A missing rule list leaves the box
        // empty.
        QList<QPair<QString, int>> Entries;
        if (I < 3 && ArTimeRanges)
            for (int J = 0; J < ArTimeRanges->Count(); ++J)
                Entries.append({ArTimeRanges->RangeAt(J)->Name, ArTimeRanges->RangeAt(J)->Id});
        if (I == 3 && ArFreqGroups)
            for (int J = 0; J < ArFreqGroups->Count(); ++J)
                Entries.append({ArFreqGroups->GroupAt(J)->Name, ArFreqGroups->GroupAt(J)->Id});
        std::sort(Entries.begin(), Entries.end(),
                  [](const auto &A, const auto &B) { return A.first.localeAwareCompare(B.first) < 0; });
        for (const auto &[Name, Id] : std::as_const(Entries))
            Box->addItem(Name, Id);
        Box->setEnabled(false);
        connect(Check, &QCheckBox::toggled, Box, &QWidget::setEnabled);
        chbRules[I] = Check;
        cmbRules[I] = Box;
        auto *Line = new QWidget(Page);
        Line->setObjectName(I < 3 ? u"pnlTimeRest%1"_s.arg(I + 1) : u"pnlFreqGroup"_s);
        auto *L = new QHBoxLayout(Line);
        L->setContentsMargins(0, 0, 0, 0);
        L->addWidget(Check);
        L->addWidget(Box, 1);
        // The whole line, check box and list together, is the control the toggle enables. With
        // several songs there are thus two steps: the toggle says that the rule changes, the check
        // box says whether there is one. Toggle on and box unchecked removes the rule from all the
        // songs.
        QWidget *Wrapped = Row(Line, RuleFields[I]);
        if (FMode == TMode::Multi)
            Line->setEnabled(false);
        Form->addRow(Wrapped);
    }
    return Page;
}

QWidget *TSongProperties::CreateFieldsTab()
{
    auto *Page = new QWidget;
    auto *Layout = new QVBoxLayout(Page);
    lstAddFields = new QTreeWidget(Page);
    lstAddFields->setObjectName(u"lstAddFields"_s);
    lstAddFields->setHeaderLabels({u"Nazwa"_s, u"Wartość"_s});
    lstAddFields->setRootIsDecorated(false);
    Layout->addWidget(lstAddFields);
    auto *Buttons = new QHBoxLayout;
    const auto Button = [Page, Buttons](const QString &Text, const QString &Name) {
        auto *B = new QPushButton(Text, Page);
        B->setObjectName(Name);
        Buttons->addWidget(B);
        return B;
    };
    // The lambda adds each button to the row as it is called, so the order of these calls is the
    // order on screen.
    connect(Button(u"Dodaj"_s, u"btnAddField"_s), &QPushButton::clicked, this, &TSongProperties::AddField);
    connect(Button(u"Usuń"_s, u"btnDelField"_s), &QPushButton::clicked, this, &TSongProperties::DeleteField);
    connect(Button(u"Zmień"_s, u"btnChangeField"_s), &QPushButton::clicked, this, &TSongProperties::ChangeField);
    connect(lstAddFields, &QTreeWidget::itemDoubleClicked, this, &TSongProperties::ChangeField);
    Buttons->addStretch();
    Layout->addLayout(Buttons);
    return Page;
}

void TSongProperties::ApplyMode()
{
    const auto HideTab = [this](const QString &Caption) {
        // A hidden tab keeps its index, so the tab numbers used in Validate hold in every mode.
        // The captions must match those given in the constructor.
        for (int I = 0; I < pgcTabs->count(); ++I)
            if (pgcTabs->tabText(I) == Caption)
                pgcTabs->setTabVisible(I, false);
    };
    if (FMode == TMode::Multi) {
        HideTab(u"Czasy"_s);
        HideTab(u"ZAIKS"_s);
        HideTab(u"Dodatkowe pola"_s);
        // Artist and album sit in a row box with their button; the title stands alone.
        auto *Form = qobject_cast<QFormLayout *>(edtTitle->parentWidget()->layout());
        if (Form)
            for (QWidget *Field :
                 {edtArtist->parentWidget(), static_cast<QWidget *>(edtTitle), edtAlbum->parentWidget()})
                Form->setRowVisible(Field, false);
        lblCreated->hide();
    }
    // Just the Info tab remains. The controls of the hidden tabs still exist, but WriteCandidate
    // does not read them.
    if (FMode == TMode::Import) {
        for (const QString &Caption : {u"Charakterystyka"_s, u"Czasy"_s, u"Nagranie"_s, u"ZAIKS"_s,
                                       u"Parametry losowania"_s, u"Dodatkowe pola"_s})
            HideTab(Caption);
    }
    if (FMode == TMode::New)
        lblCreated->clear();
}

// ---- Loading ----------------------------------------------------------------------------

void TSongProperties::SetArtist(int Id, const QString &Name)
{
    // An album belongs to its artist, so another artist clears it. Picking the same artist again
    // keeps it. The test needs the old id and must come before the assignment.
    if (Id != FArtistId) {
        FAlbumId = -1;
        edtAlbum->clear();
    }
    FArtistId = Id;
    edtArtist->setText(Name);
    btnAlbum->setEnabled(Id >= 0);
}

void TSongProperties::SetAlbum(int Id, const QString &Title)
{
    FAlbumId = Id;
    edtAlbum->setText(Title);
}

void TSongProperties::SetLabel(int Which, int Id, const QString &Name)
{
    FLabelIds[Which] = Id;
    (Which == 0 ? edtLabel1 : edtLabel2)->setText(Name);
}

void TSongProperties::LoadSong(const TDBSong &Song)
{
    bool Ok = false;
    const int Category = Song.Category.toInt(&Ok);
    // A category missing from the box is added with its name. Otherwise SelectData would choose
    // the first entry, and "OK" would move the song to that category.
    if (Ok && cmbCategory->findData(Category) < 0 && ArOptions)
        cmbCategory->addItem(ArOptions->Categories().NameOf(Category), Category);
    // The category is kept as text. One that is not a number is treated as category 1.
    SelectData(cmbCategory, Ok ? Category : 1);
    FArtistId = Song.Art_Id;
    edtArtist->setText(Song.Art_Name);
    btnAlbum->setEnabled(FArtistId >= 0);
    edtTitle->setText(Song.Title);
    SetAlbum(Song.Album_Id, Song.Album_Title);
    edtInfo->setText(Song.Song_Info);
    SetLabel(0, Song.Label1_Id, Song.LabValue1);
    SetLabel(1, Song.Label2_Id, Song.LabValue2);
    // CharOf and RuleOf give out writable pointers and so cannot take the const song.
    TDBSong Copy(Song);
    for (int I = 0; I < 7; ++I)
        SelectData(cmbChars[I], *CharOf(Copy, I));
    // Every year below 1899, -1 included, shows as blank, and WriteSong turns blank into -1.
    spnYear->setValue(Song.SYear < NoYear ? NoYear : Song.SYear);
    edtTime->setText(Song.Song_Time < 0 ? QString() : MsToHHMMSSmmm(Song.Song_Time));
    for (int I = 0; I < 7; ++I) {
        // -1 means that the cue is not set. 0 is a real position and shows as checked.
        const int Value = Copy.Cues.*CueFields[I].Value;
        chbCues[I]->setChecked(Value != -1);
        edtCues[I]->setText(Value == -1 ? QString() : MsToHHMMSSmmm(Value));
    }
    edtCompress->setText(Song.Details.Compress);
    spnFrequency->setValue(Song.Details.Frequency);
    // A mode outside 0 to 2 shows as the nearest entry, so 5 appears as "Mono".
    cmbMode->setCurrentIndex(std::clamp(Song.Details.Mode, 0, 2));
    edtQuality->setText(Song.Details.Quality);
    // Folder and file name are joined without a separator, so FFolder has to end with a slash.
    // Browse adds one for the folders it sets.
    FFolder = Song.Details.Path;
    FFileName = Song.Details.FileName;
    edtPath->setText(FFolder + FFileName);
    edtCode->setText(Song.Details.Code);
    // Kept so that WriteSong writes the same date back. 0 stands for no date.
    FCreateDate = Song.CreateDate();
    lblCreated->setText(FCreateDate == 0 ? QString() : DecodeDateTime(FCreateDate).toString(u"yyyy-MM-dd hh:mm"_s));
    // A song without a creation date has no "Wgrano:" line rather than an empty one.
    if (auto *Form = qobject_cast<QFormLayout *>(lblCreated->parentWidget()->layout()))
        Form->setRowVisible(lblCreated, FCreateDate != 0 && FMode != TMode::Multi);
    edtComposer->setText(Song.ZAIKS.Composer);
    edtAuthor->setText(Song.ZAIKS.Author);
    edtProducer->setText(Song.ZAIKS.Producer);
    edtCompany->setText(Song.ZAIKS.Company);
    edtPublYear->setText(Song.ZAIKS.PublYear == -1 ? QString() : QString::number(Song.ZAIKS.PublYear));
    for (int I = 0; I < 4; ++I) {
        const int Value = *RuleOf(Copy, I);
        const int Index = cmbRules[I]->findData(Value);
        // A rule id that is not in the box loads as unchecked, and WriteSong then stores -1. The
        // box still gets its first entry, so checking the rule later starts with a valid choice.
        chbRules[I]->setChecked(Value != -1 && Index >= 0);
        cmbRules[I]->setCurrentIndex(std::max(0, Index));
    }
    lstAddFields->clear();
    // The pointer is null for a song without additional fields, and the list then stays empty.
    if (const TAddFields *Fields = Song.AddFields())
        for (const TAddFields::TItem &Item : Fields->Items())
            new QTreeWidgetItem(lstAddFields, {Item.Name, Item.Value});
    // Must come last: connected any earlier, the signals sent while loading would turn the loaded
    // fields bold.
    MarkChangesBold();
}

void TSongProperties::LoadCandidate(const TSongData &Candidate)
{
    // Text that is not a number converts to 0, and an id missing from the box selects the first
    // entry.
    SelectData(cmbCategory, Candidate.Category.toInt());
    edtArtist->setText(Candidate.ArtName);
    edtTitle->setText(Candidate.Title);
    edtAlbum->setText(Candidate.AlbumTitle);
    edtInfo->setText(Candidate.Info);
}

// Changed controls are shown in bold, so the editor sees what "OK" will store.
void TSongProperties::MarkChangesBold()
{
    // Nothing turns the bold off again, so a control stays bold even when its old value is typed
    // back.
    const auto Bold = [](QWidget *W) {
        QFont F = W->font();
        F.setBold(true);
        W->setFont(F);
    };
    for (QLineEdit *E : findChildren<QLineEdit *>())
        connect(E, &QLineEdit::textChanged, E, [E, Bold] { Bold(E); });
    for (QComboBox *C : findChildren<QComboBox *>())
        connect(C, &QComboBox::currentIndexChanged, C, [C, Bold] { Bold(C); });
    for (QCheckBox *C : findChildren<QCheckBox *>())
        connect(C, &QCheckBox::toggled, C, [C, Bold] { Bold(C); });
    for (QSpinBox *S : findChildren<QSpinBox *>())
        connect(S, &QSpinBox::valueChanged, S, [S, Bold] { Bold(S); });
}

// ---- Choosers ---------------------------------------------------------------------------

void TSongProperties::ChooseArtist()
{
    int Id = FArtistId;
    QString Name = edtArtist->text();
    if (PickArtist(this, Name, Id, Name))
        SetArtist(Id, Name);
}

void TSongProperties::ChooseAlbum()
{
    // Albums are picked from those of one artist, so without an artist there is nothing to offer.
    if (FArtistId < 0)
        return;
    int Id = FAlbumId;
    QString Title;
    if (PickAlbum(this, FArtistId, Id, Title))
        SetAlbum(Id, Title);
}

void TSongProperties::ChooseLabel(int Which)
{
    int Id = -1;
    QString Name;
    // The picker may answer "no label". It then returns true with -1 and an empty name, and
    // SetLabel clears the field.
    if (PickLabel(this, (Which == 0 ? edtLabel1 : edtLabel2)->text(), true, Id, Name))
        SetLabel(Which, Id, Name);
}

void TSongProperties::Browse()
{
    // Songs edited together share a folder but not a file name, so a folder is chosen and
    // FFileName is left alone.
    if (FMode == TMode::Multi) {
        const QString Folder = LibraryUserIO().FolderName(this, u"Wybierz katalog"_s, FFolder);
        if (Folder.isEmpty())
            return;
        FFolder = QDir::fromNativeSeparators(Folder);
        // On Windows "D:\Music" becomes "D:/Music/", while a drive root already ends with a slash
        // and gets no second one.
        if (!FFolder.endsWith(u'/'))
            FFolder += u'/';
        edtPath->setText(FFolder);
        return;
    }
    const QStringList Files = LibraryUserIO().OpenFileNames(this, u"Plik muzyczny"_s, FFolder,
                                                            u"Pliki muzyczne (*.mp2 *.mp3 *.wav);;*.*"_s, false);
    if (Files.isEmpty())
        return;
    const QFileInfo Info(Files.first());
    // The file is split in two for storing: "D:/Music/a.mp3" gives the folder "D:/Music/" and the
    // name "a.mp3".
    FFolder = QDir::fromNativeSeparators(Info.absolutePath()) + u'/';
    FFileName = Info.fileName();
    edtPath->setText(FFolder + FFileName);
}

void TSongProperties::AddField()
{
    QString Name;
    QString Value;
    if (!EditAdditionalField(this, Name, Value, true))
        return;
    // Names are unique whatever their case. Adding "bpm" when "BPM" is listed replaces the value
    // of that row and keeps its spelling.
    for (int I = 0; I < lstAddFields->topLevelItemCount(); ++I)
        if (lstAddFields->topLevelItem(I)->text(0).compare(Name, Qt::CaseInsensitive) == 0) {
            lstAddFields->topLevelItem(I)->setText(1, Value);
            return;
        }
    new QTreeWidgetItem(lstAddFields, {Name, Value});
}

void TSongProperties::ChangeField()
{
    QTreeWidgetItem *Item = lstAddFields->currentItem();
    if (!Item)
        return;
    QString Name = Item->text(0);
    QString Value = Item->text(1);
    // Only the value is taken back, so a field keeps its name. To rename one, the user deletes it
    // and adds another.
    if (EditAdditionalField(this, Name, Value, false))
        Item->setText(1, Value);
}

void TSongProperties::DeleteField()
{
    // Deleting the item also removes its row. With no current row the pointer is null, and delete
    // does nothing.
    delete lstAddFields->currentItem();
}

// The rows are the only place where the fields are kept while the dialog is open. This builds the
// list for WriteSong from top to bottom.
TAddFields TSongProperties::Fields() const
{
    TAddFields List;
    for (int I = 0; I < lstAddFields->topLevelItemCount(); ++I)
        List.SetValue(lstAddFields->topLevelItem(I)->text(0), lstAddFields->topLevelItem(I)->text(1));
    return List;
}

// ---- OK ---------------------------------------------------------------------------------

QString TSongProperties::Validate()
{
    // Artist, title and time are hidden when several songs are edited, so there is nothing to
    // check.
    if (FMode == TMode::Multi)
        return {};
    const TSongRecordCheck Check =
        CheckSongRecord(edtArtist->text(), edtTitle->text(), edtTime->text(), FMode != TMode::Import);
    QWidget *Focus = nullptr;
    switch (Check.First) {
    case TSongRecordField::None: break;
    case TSongRecordField::Artist:
        // Outside an import the artist field is read-only, so the focus goes to the button that
        // opens the picker.
        Focus = FMode == TMode::Import ? static_cast<QWidget *>(edtArtist) : btnArtist;
        break;
    case TSongRecordField::Title: Focus = edtTitle; break;
    case TSongRecordField::Time: Focus = edtTime; break;
    }
    if (Focus) {
        // The tab is opened first because a field on a hidden page cannot take the focus at once.
        // The numbers follow the addTab order in the constructor.
        pgcTabs->setCurrentIndex(Check.First == TSongRecordField::Time ? 2 : 0);
        Focus->setFocus();
    }
    // An empty message means that the record may be stored; accept() shows any other and keeps the
    // dialog open.
    return Check.Message;
}

// Overwrites the fields the dialog shows and leaves the rest of Song as it was. That is why an
// edit passes a full copy of the library song, while a new song starts from a default record.
void TSongProperties::WriteSong(TDBSong &Song) const
{
    Song.Title = edtTitle->text();
    Song.Art_Id = FArtistId;
    Song.Album_Id = FAlbumId;
    Song.Song_Info = edtInfo->text();
    Song.Label1_Id = FLabelIds[0];
    Song.Label2_Id = FLabelIds[1];
    // Has to be set before the cue loop below, which takes the song's end from it.
    Song.Song_Time = TimeTextToMs(edtTime->text());
    Song.SYear = spnYear->value() == NoYear ? -1 : spnYear->value();
    // No current entry means that the box is empty; category 1 is stored then.
    Song.Category = QString::number(cmbCategory->currentIndex() < 0 ? 1 : cmbCategory->currentData().toInt());
    // A rule counts when it is checked and its box has an entry. Otherwise -1 is stored, for no
    // rule.
    for (int I = 0; I < 4; ++I)
        *RuleOf(Song, I) =
            chbRules[I]->isChecked() && cmbRules[I]->currentIndex() >= 0 ? cmbRules[I]->currentData().toInt() : -1;
    Song.Art_Name = edtArtist->text();
    Song.Album_Title = edtAlbum->text();
    for (int I = 0; I < 7; ++I) {
        const bool Checked = chbCues[I]->isChecked();
        // With a song of 200000 ms, an unchecked "Outro" is stored as 200000 and an unchecked
        // "Intro" as -1. Loading that song again shows "Outro" checked, since its value is no
        // longer -1.
        Song.Cues.*CueFields[I].Value = Checked ? TimeTextToMs(edtCues[I]->text())
            : CueFields[I].AtEndWhenUnchecked   ? Song.Song_Time
                                                : -1;
    }
    // "Dowolny" is stored as -2. A song that has no option of the kind (-1 from an import, or
    // an option since removed) keeps its value while the box stays on "Dowolny" as loaded.
    for (int I = 0; I < 7; ++I) {
        // If an edited song holds 7 and the box has no 7, "Dowolny" leaves the 7 in place. If it
        // holds 3 and the box has a 3, "Dowolny" was chosen by the user and -2 replaces it. A real
        // option is stored in either case.
        int &Stored = *CharOf(Song, I);
        const int Chosen = cmbChars[I]->currentData().toInt();
        if (Chosen != AnyOption || FMode != TMode::Edit || cmbChars[I]->findData(Stored) >= 0)
            Stored = Chosen;
    }
    Song.Details.Compress = edtCompress->text();
    Song.Details.Frequency = spnFrequency->value();
    Song.Details.Mode = cmbMode->currentIndex();
    Song.Details.Quality = edtQuality->text();
    Song.Details.Path = FFolder;
    Song.Details.FileName = FFileName;
    Song.Details.Code = edtCode->text();
    Song.Details.CreateDate = FCreateDate;
    Song.ZAIKS.Composer = edtComposer->text();
    Song.ZAIKS.Author = edtAuthor->text();
    Song.ZAIKS.Producer = edtProducer->text();
    Song.ZAIKS.Company = edtCompany->text();
    bool Ok = false;
    // An empty text fails to convert, which gives -1 for no year.
    const int PublYear = edtPublYear->text().toInt(&Ok);
    Song.ZAIKS.PublYear = Ok ? PublYear : -1;
    const TAddFields List = Fields();
    // A song that never had additional fields is not given an empty list. If it had some and all
    // were deleted, the empty list is set so that they go.
    if (List.IsEmpty() && !Song.HasAddFields())
        return;
    Song.SetAddFields(List);
}

void TSongProperties::WriteCandidate(TSongData &Candidate) const
{
    Candidate.ArtName = edtArtist->text();
    Candidate.Title = edtTitle->text();
    Candidate.AlbumTitle = edtAlbum->text();
    Candidate.Info = edtInfo->text();
    // Id and name are written together so that they agree. With an empty box the candidate keeps
    // the category it came with.
    if (cmbCategory->currentIndex() >= 0) {
        Candidate.Category = QString::number(cmbCategory->currentData().toInt());
        Candidate.CategoryName = cmbCategory->currentText();
    }
    // The names are what the import goes by.
    Candidate.Art_Id = -1;
    Candidate.Album_Id = -1;
}

// Collects the values whose toggle is pressed. Fields left out of the result are not changed in
// the songs, so a new property needs both a Toggle in its Row call and an entry here.
TSongsMultiEdit TSongProperties::MultiEdit() const
{
    TSongsMultiEdit Edit;
    const auto On = [this](TMultiEditField F) {
        // A property without a toggle button is not in the map and counts as switched off.
        const auto It = Toggles.find(F);
        return It != Toggles.end() && It->second->isChecked();
    };
    if (On(TMultiEditField::Category))
        Edit.Set(TMultiEditField::Category,
                 QString::number(cmbCategory->currentIndex() < 0 ? 1 : cmbCategory->currentData().toInt()));
    if (On(TMultiEditField::Info))
        Edit.Set(TMultiEditField::Info, edtInfo->text());
    if (On(TMultiEditField::Label1))
        Edit.Set(TMultiEditField::Label1, FLabelIds[0]);
    if (On(TMultiEditField::Label2))
        Edit.Set(TMultiEditField::Label2, FLabelIds[1]);
    // A pressed toggle with a blank year is a change too: it sets -1, which clears the year in all
    // the songs.
    if (On(TMultiEditField::Year))
        Edit.Set(TMultiEditField::Year, spnYear->value() == NoYear ? -1 : spnYear->value());
    // "Dowolny" goes in as -2, with no exception for songs whose own option is missing from the
    // box, unlike in WriteSong.
    for (int I = 0; I < 7; ++I)
        if (On(CharFields[I]))
            Edit.Set(CharFields[I], cmbChars[I]->currentData().toInt());
    for (int I = 0; I < 4; ++I)
        if (On(RuleFields[I]))
            Edit.Set(RuleFields[I],
                     chbRules[I]->isChecked() && cmbRules[I]->currentIndex() >= 0 ? cmbRules[I]->currentData().toInt()
                                                                                  : -1);
    if (On(TMultiEditField::Quality))
        Edit.Set(TMultiEditField::Quality, edtQuality->text());
    if (On(TMultiEditField::Compress))
        Edit.Set(TMultiEditField::Compress, edtCompress->text());
    if (On(TMultiEditField::Mode))
        Edit.Set(TMultiEditField::Mode, cmbMode->currentIndex());
    // The folder alone is set; each song's file name takes no part in the change.
    if (On(TMultiEditField::Path))
        Edit.Set(TMultiEditField::Path, FFolder);
    if (On(TMultiEditField::Frequency))
        Edit.Set(TMultiEditField::Frequency, spnFrequency->value());
    if (On(TMultiEditField::Code))
        Edit.Set(TMultiEditField::Code, edtCode->text());
    return Edit;
}

// Closes the dialog once its work is done. After a failed check or a refused store it returns
// without closing, so the input stays for correction.
void TSongProperties::accept()
{
    const QString Message = Validate();
    if (!Message.isEmpty()) {
        LibraryUserIO().Error(this, Message.trimmed());
        return;
    }
    // Nothing is stored here: EditCandidate copies the controls into the candidate after the
    // dialog has closed.
    if (FMode == TMode::Import) {
        QDialog::accept();
        return;
    }
    if (!SongsModule)
        return;
    if (FMode == TMode::Multi) {
        const TSongsMultiEdit Edit = MultiEdit();
        // With no toggle pressed there is nothing to store, yet the dialog still closes as
        // accepted and EditSongs returns true.
        if (!Edit.IsEmpty())
            Edit.Store(*SongsModule, FSongIds);
        QDialog::accept();
        return;
    }
    if (FMode == TMode::New) {
        auto Song = std::make_unique<TDBSong>();
        WriteSong(*Song);
        // The song is handed over by move and must not be used afterwards, so the message below
        // takes its names from the controls. FNewId receives the new id for NewSong.
        switch (StoreNewSong(*SongsModule, std::move(Song), FNewId)) {
        case TNewSongResult::Duplicate:
            LibraryUserIO().Info(this, u"Utwór %1 - %2 już jest wpisany."_s.arg(edtArtist->text(), edtTitle->text()));
            return;
        case TNewSongResult::Refused: return;
        case TNewSongResult::Stored: QDialog::accept(); return;
        }
        return;
    }
    // A fresh copy, so fields the dialog does not show keep their present library values. If the
    // song has been removed meanwhile, the dialog closes as cancelled. An empty FSongIds gives -1.
    std::optional<TDBSong> Edited = SongsModule->SongCopy(FSongIds.value(0, -1));
    if (!Edited) {
        QDialog::reject();
        return;
    }
    WriteSong(*Edited);
    // If the store fails, the dialog stays open with the changes still in it.
    if (StoreEditedSong(*SongsModule, *Edited))
        QDialog::accept();
}
