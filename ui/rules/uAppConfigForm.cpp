/*
 * Builds a tabbed settings dialog and moves its values between the widgets and TAppConfigModel.
 * The constructor creates the tabs and buttons and then fills them through Show; later edits reach
 * Changed, which refreshes the dependent widgets and enables OK. FLoading is set while Show writes
 * to the widgets, so that the signals this raises do not count as edits. On OK, accept collects
 * the values and hands them to the model, and the dialog closes only when the model reports
 * success.
 */
#include "ui/rules/uAppConfigForm.h"

#include "ui/rules/uRuleMessages.h"
#include "ui/rules/uRuleWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Hands the new edit and button back through the reference arguments, so the form's fields are set
// once this returns. Name becomes the tail of both object names, as in edtClocksFolder and
// btnClocksFolder.
QWidget *FolderRow(QWidget *Parent, QLineEdit *&Edit, QPushButton *&Button, const QString &Name)
{
    auto *Row = new QWidget(Parent);
    auto *Layout = new QHBoxLayout(Row);
    Layout->setContentsMargins(0, 0, 0, 0);
    Edit = new QLineEdit(Row);
    Edit->setObjectName(u"edt"_s + Name);
    // Read-only, so the user can change the path only through the browse button.
    Edit->setReadOnly(true);
    Button = new QPushButton(u"Przeglądaj"_s, Row);
    Button->setObjectName(u"btn"_s + Name);
    Layout->addWidget(Edit, 1);
    Layout->addWidget(Button);
    return Row;
}

// Each item carries its group id as data, which is what ShowGroup searches for and GroupOf
// returns.
void FillGroups(QComboBox *Combo, bool SortedByName)
{
    for (const TFreqGroupEntry &Entry : TAppConfigModel::FreqGroups(SortedByName))
        Combo->addItem(Entry.Name, Entry.Id);
    if (Combo->count() > 0)
        Combo->setCurrentIndex(0);
}

// Maps a stored group id to a box and its combo. Id -1 means no group and is not searched for.
// With ids 4, 7 and 9 in the list, Id 7 gives Index 1, so the box is ticked and row 1 chosen; an
// id not in the list gives -1, which clears the box and leaves the combo's row as it was.
void ShowGroup(QCheckBox *Box, QComboBox *Combo, int Id)
{
    const int Index = Id == -1 ? -1 : Combo->findData(Id);
    Box->setChecked(Index >= 0);
    if (Index >= 0)
        Combo->setCurrentIndex(Index);
    // Set here as well as in the toggled slot, because setChecked emits nothing when the box
    // already has that state, as a new clear box does.
    Combo->setEnabled(Index >= 0);
}

// The reverse of ShowGroup: a clear box or an empty combo gives -1, whatever row the disabled
// combo still shows.
int GroupOf(const QCheckBox *Box, const QComboBox *Combo)
{
    return Box->isChecked() && Combo->currentIndex() >= 0 ? Combo->currentData().toInt() : -1;
}

} // namespace

TAppConfigForm::TAppConfigForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TAppConfigForm"_s);
    setWindowTitle(u"Konfiguracja programu"_s);
    resize(560, 380);
    // The click handlers call this member at each click, so a function put here after construction
    // takes effect.
    BrowseFolder = [](QWidget *Owner, const QString &Start) {
        return QFileDialog::getExistingDirectory(Owner, u"Wybierz katalog"_s, Start);
    };
    auto *Layout = new QVBoxLayout(this);
    pgcTabs = new QTabWidget(this);
    pgcTabs->setObjectName(u"pgcTabs"_s);
    // ShowTab uses the TAppConfigTab value as a tab index, so the order of these tabs has to
    // follow that enum.
    pgcTabs->addTab(PathsTab(), u"Ścieżki"_s);
    pgcTabs->addTab(GroupsTab(true), u"Blokady domyślne"_s);
    pgcTabs->addTab(GroupsTab(false), u"Blokady globalne"_s);
    pgcTabs->addTab(GenerationTab(), u"Parametry losowania"_s);
    Layout->addWidget(pgcTabs);
    FButtons = MakeOkCancel(this);
    Layout->addWidget(FButtons);
    // Has to come last: it writes to the widgets of the tabs above and disables the button held in
    // FButtons.
    Show(TAppConfigModel::Current());
}

QWidget *TAppConfigForm::PathsTab()
{
    auto *Page = new QWidget(this);
    auto *Form = new QFormLayout(Page);
    Form->addRow(u"Zegary:"_s, FolderRow(Page, edtClocksFolder, btnClocksFolder, u"ClocksFolder"_s));
    Form->addRow(u"Play listy:"_s, FolderRow(Page, edtPlaylistsFolder, btnPlaylistsFolder, u"PlaylistsFolder"_s));
    // The pairs copy the pointers, so this loop has to run after FolderRow has filled them.
    for (const auto &Row :
         {std::pair{btnClocksFolder, edtClocksFolder}, std::pair{btnPlaylistsFolder, edtPlaylistsFolder}})
        connect(Row.first, &QPushButton::clicked, this, [this, Edit = Row.second] {
            const QString Folder = BrowseFolder(this, Edit->text());
            // An empty answer is a cancelled browse; it and an unchanged folder leave the form as
            // it was.
            if (!Folder.isEmpty() && Folder != Edit->text()) {
                Edit->setText(QDir::cleanPath(Folder));
                Changed();
            }
        });
    return Page;
}

QWidget *TAppConfigForm::GroupsTab(bool Defaults)
{
    auto *Page = new QWidget(this);
    auto *Layout = new QVBoxLayout(Page);
    auto Row = [this, Page, Layout, Defaults](const QString &Caption, const QString &Name, QCheckBox *&Box,
                                              QComboBox *&Combo) {
        Box = new QCheckBox(Caption, Page);
        Box->setObjectName(u"chb"_s + Name);
        Combo = new QComboBox(Page);
        Combo->setObjectName(u"cmb"_s + Name);
        // Filled before the index signal is connected below; the first row becoming current would
        // otherwise call Changed while FButtons is still null.
        FillGroups(Combo, Defaults);
        Layout->addWidget(Box);
        Layout->addWidget(Combo);
        QComboBox *Target = Combo;
        // The combo follows its box during Show too, since the loading check sits in Changed and
        // not here.
        connect(Box, &QCheckBox::toggled, this, [this, Target](bool On) {
            Target->setEnabled(On);
            Changed();
        });
        connect(Combo, &QComboBox::currentIndexChanged, this, &TAppConfigForm::Changed);
    };
    if (Defaults) {
        Row(u"Domyślna blokada częstotliwości dla wykonawców:"_s, u"DefArtGr"_s, chbDefArtGr, cmbDefArtGr);
        Row(u"Domyślna blokada częstotliwości dla utworów:"_s, u"DefSongGr"_s, chbDefSongGr, cmbDefSongGr);
    } else {
        Row(u"Globalna blokada częstotliwości dla wykonawców:"_s, u"GlobArtGr"_s, chbGlobArtGr, cmbGlobArtGr);
        Row(u"Globalna blokada częstotliwości dla utworów:"_s, u"GlobSongGr"_s, chbGlobSongGr, cmbGlobSongGr);
    }
    auto *Note = new QLabel(Defaults ? u"Domyslne blokady są brane pod uwage jedynie przy dodawaniu, ręcznym lub "
                                       u"automatycznym przez import."_s
                                     : u"Blokady brane pod uwagę podczas losowania, w przypadku gdy wykonawca lub "
                                       u"utwór nie maja zdefiniowanych własnych blokad."_s,
                            Page);
    Note->setWordWrap(true);
    Layout->addWidget(Note);
    Layout->addStretch();
    return Page;
}

QWidget *TAppConfigForm::GenerationTab()
{
    auto *Page = new QWidget(this);
    auto *Layout = new QVBoxLayout(Page);
    chbCanCut = new QCheckBox(u"Utwory mogą być skracane"_s, Page);
    chbCanCut->setObjectName(u"chbCanCut"_s);
    chbNoCutHighPriority = new QCheckBox(u"Utwory z kategorii o wysokim priorytecie, nie mogą być skracane"_s, Page);
    chbNoCutHighPriority->setObjectName(u"chbNoCutHighPriority"_s);
    Layout->addWidget(chbCanCut);
    Layout->addWidget(chbNoCutHighPriority);

    auto *Form = new QFormLayout;
    cmbMethod = new QComboBox(Page);
    cmbMethod->setObjectName(u"cmbMethod"_s);
    // Show and Values pass the row number itself as MethodIndex, so reordering these texts would
    // change what a stored value means. The rows of cmbErrorAction are tied to ErrorAction in the
    // same way.
    cmbMethod->addItems({u"Metoda A"_s, u"Metoda B"_s, u"Naprzemiennie metody A i B"_s});
    Form->addRow(u"Metoda dobierania utworów:"_s, cmbMethod);
    chbByOldestPlay = new QCheckBox(u"Kryterium częstotliwości występowania utworu"_s, Page);
    chbByOldestPlay->setObjectName(u"chbByOldestPlay"_s);
    Form->addRow(chbByOldestPlay);
    edtMarginDays = new QSpinBox(Page);
    edtMarginDays->setObjectName(u"edtMarginDays"_s);
    edtMarginDays->setRange(TAppConfigModel::MinMarginDays, TAppConfigModel::MaxMarginDays);
    Form->addRow(u"Zakres dni:"_s, edtMarginDays);
    cmbErrorAction = new QComboBox(Page);
    cmbErrorAction->setObjectName(u"cmbErrorAction"_s);
    cmbErrorAction->addItems({u"Zatrzymaj"_s, u"Idź dalej i pozwalaj uzupełnić ręcznie"_s, u"Zapytaj"_s});
    Form->addRow(u"Gdy nie można znalźć utworu::"_s, cmbErrorAction);
    Layout->addLayout(Form);
    Layout->addStretch();

    // Connected only after the items and the range are set: addItems moves the current index from
    // -1 to 0, which would call Changed before FButtons exists.
    for (QCheckBox *Box : {chbCanCut, chbNoCutHighPriority, chbByOldestPlay})
        connect(Box, &QCheckBox::toggled, this, &TAppConfigForm::Changed);
    for (QComboBox *Combo : {cmbMethod, cmbErrorAction})
        connect(Combo, &QComboBox::currentIndexChanged, this, &TAppConfigForm::Changed);
    connect(edtMarginDays, &QSpinBox::valueChanged, this, &TAppConfigForm::Changed);
    return Page;
}

void TAppConfigForm::Show(const TAppConfigValues &V)
{
    FLoading = true;
    edtClocksFolder->setText(V.ClocksFolder);
    edtPlaylistsFolder->setText(V.PlaylistsFolder);
    ShowGroup(chbDefArtGr, cmbDefArtGr, V.DefArtGr);
    ShowGroup(chbDefSongGr, cmbDefSongGr, V.DefSongGr);
    ShowGroup(chbGlobArtGr, cmbGlobArtGr, V.GlobArtGr);
    ShowGroup(chbGlobSongGr, cmbGlobSongGr, V.GlobSongGr);
    chbCanCut->setChecked(V.CanCut);
    chbNoCutHighPriority->setChecked(V.NoCutHighPriority);
    cmbMethod->setCurrentIndex(V.MethodIndex);
    chbByOldestPlay->setChecked(V.ByOldestPlay);
    edtMarginDays->setValue(V.MarginDays);
    cmbErrorAction->setCurrentIndex(V.ErrorAction);
    FLoading = false;
    // Changed returned early while loading, so the dependent widgets are brought into line here.
    UpdateState();
    OkButton(FButtons)->setEnabled(false);
}

// Only greys out the widgets; a disabled one keeps its value and Values still reads it. With
// chbCanCut cleared, a ticked chbNoCutHighPriority is still returned as true.
void TAppConfigForm::UpdateState()
{
    chbNoCutHighPriority->setEnabled(chbCanCut->isChecked());
    edtMarginDays->setEnabled(chbByOldestPlay->isChecked());
}

void TAppConfigForm::Changed()
{
    if (FLoading)
        return;
    UpdateState();
    OkButton(FButtons)->setEnabled(true);
}

void TAppConfigForm::ShowTab(TAppConfigTab Tab)
{
    pgcTabs->setCurrentIndex(int(Tab));
}

TAppConfigValues TAppConfigForm::Values() const
{
    TAppConfigValues V;
    V.ClocksFolder = edtClocksFolder->text();
    V.PlaylistsFolder = edtPlaylistsFolder->text();
    V.DefArtGr = GroupOf(chbDefArtGr, cmbDefArtGr);
    V.DefSongGr = GroupOf(chbDefSongGr, cmbDefSongGr);
    V.GlobArtGr = GroupOf(chbGlobArtGr, cmbGlobArtGr);
    V.GlobSongGr = GroupOf(chbGlobSongGr, cmbGlobSongGr);
    V.CanCut = chbCanCut->isChecked();
    V.NoCutHighPriority = chbNoCutHighPriority->isChecked();
    V.MethodIndex = cmbMethod->currentIndex();
    V.ByOldestPlay = chbByOldestPlay->isChecked();
    V.MarginDays = edtMarginDays->value();
    V.ErrorAction = cmbErrorAction->currentIndex();
    return V;
}

void TAppConfigForm::accept()
{
    QString FailedRuleFile;
    // The callback puts the model's questions to the user on top of this dialog and returns the
    // answer.
    const bool Saved = TAppConfigModel::Apply(
        Values(), [this](const QString &Question) { return RuleMessages().Ask(this, Question); }, &FailedRuleFile);
    if (!Saved) {
        // The save step given to SaveOrReport just answers false, so nothing is written again here
        // and only the failed file is passed on. With an empty name there is no file to report,
        // and the dialog simply stays open.
        if (!FailedRuleFile.isEmpty())
            SaveOrReport(this, FailedRuleFile, [] { return false; });
        return;
    }
    QDialog::accept();
}

// The result of exec is not needed: by the time it returns, accept has already passed the values
// to the model.
void ShowAppConfig(QWidget *Parent, TAppConfigTab Tab)
{
    TAppConfigForm Form(Parent);
    Form.ShowTab(Tab);
    Form.exec();
}
