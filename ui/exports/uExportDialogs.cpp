/*
 * Takes the playlist's exports from the user's choices to the written file. TPlaylistExports asks
 * for a file name, a day range or a time profile through the dialogs here, then hands the form's
 * rows to the export code; SaveDays instead works from the chosen range alone. Questions that come
 * up while a MIX file is written are answered through TWindowMixQuestions, which shows its boxes
 * over the same parent. Cancelling the file, range or profile dialog ends the export before any
 * file is written.
 */
#include "ui/exports/uExportDialogs.h"

#include "core/uArUtils.h"
#include "exports/uTextExport.h"
#include "rules/uTimeProfilesManager.h"
#include "ui/playlists/uResultForm.h"
#include "ui/startup/uAppDialogs.h"
#include "ui/core/uDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Replaces the last extension and keeps the folder: with mix, "a/day.1.txt" gives "a/day.1.mix"
// and "a/day" gives "a/day.mix".
QString WithExtension(const QString &FileName, const QString &Ext)
{
    const QFileInfo Info(FileName);
    return QDir(Info.path()).filePath(Info.completeBaseName() + u'.' + Ext);
}

QPushButton *AddButton(QDialogButtonBox *Box, const QString &Text, QDialogButtonBox::ButtonRole Role,
                       const QString &Name)
{
    QPushButton *Button = Box->addButton(Text, Role);
    Button->setObjectName(Name);
    return Button;
}

} // namespace

// ---- "Opcja"

TMixShortenDialog::TMixShortenDialog(const QString &Text, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TMixShortenDialog"_s);
    setWindowTitle(u"Opcja"_s);
    auto *Label = new QLabel(Text, this);
    Label->setWordWrap(true);
    chbDontShow = new QCheckBox(u"Nie pokazuj tego okna"_s, this);
    chbDontShow->setObjectName(u"chbDontShow"_s);
    auto *Buttons = new QDialogButtonBox(this);
    using TAnswer = IMixExportQuestions::TShortenAnswer;
    // The answer is stored before done ends exec, since the caller reads Answer afterwards.
    // Closing the window or pressing Escape stores nothing and so leaves the initial Abort, the
    // same as the abort button.
    const auto Choose = [this](TAnswer Answer) {
        FAnswer = Answer;
        done(Answer == TAnswer::Abort ? QDialog::Rejected : QDialog::Accepted);
    };
    connect(AddButton(Buttons, u"Tak"_s, QDialogButtonBox::YesRole, u"btnYes"_s), &QPushButton::clicked, this,
            [Choose] { Choose(TAnswer::Fade); });
    connect(AddButton(Buttons, u"Nie"_s, QDialogButtonBox::NoRole, u"btnNo"_s), &QPushButton::clicked, this,
            [Choose] { Choose(TAnswer::DontFade); });
    connect(AddButton(Buttons, u"Przerwij"_s, QDialogButtonBox::RejectRole, u"btnAbort"_s), &QPushButton::clicked, this,
            [Choose] { Choose(TAnswer::Abort); });
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(Label);
    Layout->addWidget(chbDontShow);
    Layout->addWidget(Buttons);
    setMinimumWidth(420);
}

bool TMixShortenDialog::DontShowAgain() const
{
    return chbDontShow->isChecked();
}

bool TWindowMixQuestions::ConfirmOverrun(const QString &Text)
{
    return AskYesNoBox(FParent, u"Potwierdzenie"_s, Text);
}

// The check box is read whatever the answer was, so DontShowAgain is overwritten even when the
// user aborts.
IMixExportQuestions::TShortenAnswer TWindowMixQuestions::AskShortening(const QString &Text, bool &DontShowAgain)
{
    TMixShortenDialog Dialog(Text, FParent);
    Dialog.exec();
    DontShowAgain = Dialog.DontShowAgain();
    return Dialog.Answer();
}

void TWindowMixQuestions::ShowError(const QString &Text)
{
    ShowErrorDialog(FParent, Text);
}

// ---- "Zakres dni"

TDayRangeDialog::TDayRangeDialog(const QDate &Day, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TDayRangeDialog"_s);
    setWindowTitle(u"Zakres dni"_s);
    const auto MakeDate = [this, &Day](const QString &Name) {
        auto *Edit = new QDateEdit(Day, this);
        Edit->setObjectName(Name);
        Edit->setCalendarPopup(true);
        Edit->setDisplayFormat(u"yyyy-MM-dd"_s);
        return Edit;
    };
    dtpFrom = MakeDate(u"dtpFrom"_s);
    dtpTo = MakeDate(u"dtpTo"_s);
    auto *Form = new QFormLayout;
    Form->addRow(u"Od:"_s, dtpFrom);
    Form->addRow(u"Do:"_s, dtpTo);
    auto *Buttons = new QDialogButtonBox(this);
    AddButton(Buttons, u"OK"_s, QDialogButtonBox::AcceptRole, u"btnOK"_s)->setDefault(true);
    AddButton(Buttons, u"Anuluj"_s, QDialogButtonBox::RejectRole, u"btnCancel"_s);
    // accept is virtual, so this connection reaches TDayRangeDialog::accept and its range check.
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addWidget(Buttons);
}

// Keeps the dialog open with an error while the first day is after the last one. Equal dates pass
// and mean a single day.
void TDayRangeDialog::accept()
{
    if (First() > Last()) {
        ShowErrorDialog(this, MixTexts::InvalidDayRange());
        return;
    }
    QDialog::accept();
}

QDate TDayRangeDialog::First() const
{
    return dtpFrom->date();
}

QDate TDayRangeDialog::Last() const
{
    return dtpTo->date();
}

// ---- "Wybierz profil czasowy"

TTimeProfileDialog::TTimeProfileDialog(const QStringList &Profiles, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TTimeProfileDialog"_s);
    setWindowTitle(u"Wybierz profil czasowy"_s);
    cmbProfile = new QComboBox(this);
    cmbProfile->setObjectName(u"cmbProfile"_s);
    cmbProfile->addItems(Profiles);
    auto *Form = new QFormLayout;
    Form->addRow(u"Profil czasowy:"_s, cmbProfile);
    auto *Buttons = new QDialogButtonBox(this);
    AddButton(Buttons, u"OK"_s, QDialogButtonBox::AcceptRole, u"btnOK"_s)->setDefault(true);
    AddButton(Buttons, u"Anuluj"_s, QDialogButtonBox::RejectRole, u"btnCancel"_s);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addWidget(Buttons);
    setMinimumWidth(320);
}

int TTimeProfileDialog::Chosen() const
{
    return cmbProfile->currentIndex();
}

// ---- Save dialog

std::optional<QString> AskSaveFileName(QWidget *Parent, const QString &Folder, const QString &Name,
                                       const QList<QPair<QString, QString>> &Filters, int &Filter)
{
    QFileDialog Dialog(Parent, u"Zapisz jako..."_s, Folder);
    Dialog.setObjectName(u"dlgSave"_s);
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    QStringList NameFilters;
    // The text built here is also the key by which a filter is found again, so descriptions must
    // differ where patterns repeat, as in "*.txt (*.txt)" and "simian (*.txt)".
    for (const auto &[Description, Pattern] : Filters)
        NameFilters << u"%1 (%2)"_s.arg(Description, Pattern);
    Dialog.setNameFilters(NameFilters);
    // Takes what follows the last dot of the pattern, so "*.mix" gives "mix". An unknown index
    // gives an empty suffix, because value then returns an empty pair.
    const auto SuffixOf = [&Filters](int Index) { return Filters.value(Index).second.section(u'.', -1); };
    // Turns the 1-based Filter into an index within the list: with three filters, 0 becomes 0, 2
    // becomes 1 and 9 becomes 2. Filters must not be empty, as std::clamp needs an upper bound no
    // lower than 1 here.
    const int Preset = std::clamp(Filter, 1, int(Filters.size())) - 1;
    Dialog.selectNameFilter(NameFilters.value(Preset));
    Dialog.setDefaultSuffix(SuffixOf(Preset));
    // The default extension follows the filter while the dialog is open.
    QObject::connect(&Dialog, &QFileDialog::filterSelected, &Dialog,
                     [&Dialog, NameFilters, SuffixOf](const QString &F) {
                         Dialog.setDefaultSuffix(SuffixOf(int(NameFilters.indexOf(F))));
                     });
    Dialog.selectFile(Name);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Back to counting from 1: the third filter has index 2 and goes out as 3. Filter is left
    // untouched when the user cancels.
    Filter = int(NameFilters.indexOf(Dialog.selectedNameFilter())) + 1;
    return Dialog.selectedFiles().constFirst();
}

// ---- Playlist exports

TPlaylistExports::TPlaylistExports(TResultForm &Form, QWidget *Parent)
    : FForm(Form), FParent(Parent), FMix(std::make_shared<TWindowMixQuestions>(Parent))
{
    // The hook keeps this and reaches the form through FForm, so both must outlive any export that
    // may call it.
    FMix.SetRevealHook([this](int Line) { FForm.RevealLine(Line); });
}

bool TPlaylistExports::ExportMix(const QString &FileName, bool SelectedOnly)
{
    TResultModel &Model = FForm.Model();
    return FMix.ExportToMix(Model.DisplayedRows(), Model.SelectedLines(), WithExtension(FileName, u"mix"_s),
                            SelectedOnly);
}

bool TPlaylistExports::SaveMix(TDateTime Day, bool SelectedOnly)
{
    if (!FForm.Model().CheckFilled())
        return true;
    // The folder is made first because the dialog opens in it.
    EnsureMixFolder();
    int Filter = 1;
    const std::optional<QString> Name =
        AskSaveFileName(FParent, MixFolder(), DateToFileName(QString(), Day), {{u"*.mix"_s, u"*.mix"_s}}, Filter);
    return !Name || ExportMix(*Name, SelectedOnly);
}

// The check is made here as well because SaveMix answers true for an unfilled playlist, which
// would let the acceptance go on.
bool TPlaylistExports::SaveMixBeforeAccept(TDateTime Day)
{
    if (!FForm.Model().CheckFilled())
        return false;
    return SaveMix(Day, false);
}

void TPlaylistExports::SaveAs(TDateTime Day, std::optional<TSaveFormat> Preset)
{
    TResultModel &Model = FForm.Model();
    if (!Model.CheckFilled())
        return;
    EnsureMixFolder();
    // The dialog's filters are in the order of the formats, counted from 1.
    int Filter = int(Preset.value_or(FLastFormat));
    const std::optional<QString> Name =
        AskSaveFileName(FParent, MixFolder(), DateToFileName(QString(), Day),
                        {{u"*.mix"_s, u"*.mix"_s}, {u"*.txt"_s, u"*.txt"_s}, {u"simian"_s, u"*.txt"_s}}, Filter);
    if (!Name)
        return;
    // Set only after a name is chosen, so a cancelled dialog keeps the earlier format. The cast
    // needs the filter list and TSaveFormat to stay in step. With Preset Simian the dialog opens
    // on filter 3; if the user switches to "*.txt", Filter comes back as 2, ExportText runs, and
    // Text is preselected by the next call without a Preset.
    FLastFormat = TSaveFormat(Filter);
    // Text and Simian files share the txt extension, so the chosen filter, not the file name,
    // decides which writer runs.
    switch (FLastFormat) {
    case TSaveFormat::Mix: ExportMix(*Name, false); break;
    case TSaveFormat::Text: ExportText(WithExtension(*Name, u"txt"_s), Day, Model.DisplayedRows()); break;
    case TSaveFormat::Simian: ExportSimian(WithExtension(*Name, u"txt"_s), Model.DisplayedRows()); break;
    }
}

std::optional<int> TPlaylistExports::SaveDays(TDateTime Day)
{
    TDayRangeDialog Dialog(DecodeDate(Day), FParent);
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // A separate exporter is used here instead of FMix, so the reveal hook set in the constructor
    // plays no part while other days are written.
    TPlayListToMIXFile Export(std::make_shared<TWindowMixQuestions>(FParent));
    const int Written = Export.ExportDays(EncodeDate(Dialog.First()), EncodeDate(Dialog.Last()));
    ShowPlainMessage(FParent, MixTexts::SavedFiles(Written));
    return Written;
}

QStringList TPlaylistExports::SaveByProfile(TDateTime Day)
{
    TTimeProfilesManager Profiles;
    Profiles.Load();
    if (Profiles.Count() == 0) {
        ShowErrorDialog(FParent, MixTexts::NoTimeProfiles());
        return {};
    }
    // Names are added in the manager's order, so the dialog's index can go straight back to
    // ProfileAt: choosing the second entry gives 1 and picks ProfileAt(1).
    QStringList Names;
    for (int I = 0; I < Profiles.Count(); ++I)
        Names << Profiles.ProfileAt(I)->Name();
    TTimeProfileDialog Dialog(Names, FParent);
    if (Dialog.exec() != QDialog::Accepted || Dialog.Chosen() < 0)
        return {};
    EnsureMixFolder();
    return FMix.ExportToMixByProfile(FForm.Model().DisplayedRows(), MixDayBaseName(Day),
                                     *Profiles.ProfileAt(Dialog.Chosen()));
}
