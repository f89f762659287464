/*
 * Collects a range of days and a file name for the ZAIKS report and lets FReport generate it. The
 * constructor builds and connects the widgets before it fills in the proposed name, so that name
 * passes through the same handler as later changes. A date change hands both dates to FReport and
 * may replace the name, and a change of the name decides whether the generate button is enabled.
 * Messages from the report appear as boxes over the dialog.
 */
#include "ui/exports/uReportToZAIKSDlg.h"

#include "ui/core/uDialogParts.h"
#include "ui/rules/uRuleMessages.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

class TDialogMessages : public IZaiksReportMessages
{
public:
    explicit TDialogMessages(QWidget *Parent) : FParent(Parent) {}
    void ShowError(const QString &Text) override { RuleMessages().Error(FParent, Text); }
    void ShowInformation(const QString &Text) override { RuleMessages().Information(FParent, Text); }

private:
    QWidget *FParent;
};

QDateEdit *DateEdit(const QDate &Date, const QString &Name, QWidget *Parent)
{
    auto *Edit = new QDateEdit(Date, Parent);
    Edit->setObjectName(Name);
    Edit->setCalendarPopup(true);
    Edit->setDisplayFormat(u"dd.MM.yyyy"_s);
    return Edit;
}

} // namespace

TReportToZAIKSDlg::TReportToZAIKSDlg(TDateTime Day, QWidget *Parent, IPlaylistLibrary *Library)
    : QDialog(Parent), FReport(Library)
{
    setObjectName(u"TReportToZAIKSDlg"_s);
    setWindowTitle(u"Report do ZAIKS"_s);
    resize(480, 160);
    BrowseFile = [](QWidget *Owner, const QString &Start) {
        // This dialog only picks a name, so it asks nothing about overwriting; the report is
        // generated later, by Generate.
        return QFileDialog::getSaveFileName(Owner, QString(), Start, {}, nullptr, QFileDialog::DontConfirmOverwrite);
    };
    auto *Form = new QFormLayout(this);
    dtpFrom = DateEdit(DecodeDate(Day), u"dtpFrom"_s, this);
    dtpTo = DateEdit(DecodeDate(Day), u"dtpTo"_s, this);
    Form->addRow(u"Od:"_s, dtpFrom);
    Form->addRow(u"Do:"_s, dtpTo);
    auto *FileRow = new QHBoxLayout;
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(u"edtFileName"_s);
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName(u"btnBrowse"_s);
    btnBrowse->setText(u"..."_s);
    FileRow->addWidget(edtFileName, 1);
    FileRow->addWidget(btnBrowse);
    Form->addRow(u"Zapisz do:"_s, FileRow);
    btnGenerate = NamedButton(this, u"btnGenerate"_s, u"Generuj"_s);
    btnGenerate->setDefault(true);
    btnClose = NamedButton(this, u"btnClose"_s, u"Zamknij"_s);
    Form->addRow(RightButtonRow({btnGenerate, btnClose}));

    connect(dtpFrom, &QDateEdit::dateChanged, this, &TReportToZAIKSDlg::DatesChanged);
    connect(dtpTo, &QDateEdit::dateChanged, this, &TReportToZAIKSDlg::DatesChanged);
    // textEdited comes only from the user's editing, so a name proposed through setText is not
    // reported to FReport as typed.
    connect(edtFileName, &QLineEdit::textEdited, this, [this](const QString &Text) { FReport.FileNameEdited(Text); });
    connect(edtFileName, &QLineEdit::textChanged, this, &TReportToZAIKSDlg::UpdateState);
    // setText does not raise textEdited, so the picked name is reported by hand. BrowseFile is
    // looked up at the click, so replacing it after construction takes effect.
    connect(btnBrowse, &QToolButton::clicked, this, [this] {
        const QString Name = BrowseFile(this, edtFileName->text());
        if (Name.isEmpty())
            return;
        edtFileName->setText(Name);
        FReport.FileNameEdited(Name);
    });
    connect(btnGenerate, &QPushButton::clicked, this, &TReportToZAIKSDlg::Generate);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    FReport.SetDates(Day, Day);
    edtFileName->setText(FReport.ProposedFileName());
    // Needed when the proposed name is empty: setText then changes nothing and raises no
    // textChanged.
    UpdateState();
}

void TReportToZAIKSDlg::DatesChanged()
{
    // ProposedFileName takes no dates itself, so the new range has to be set before it is asked.
    FReport.SetDates(EncodeDate(dtpFrom->date()), EncodeDate(dtpTo->date()));
    if (FReport.AutoNaming())
        edtFileName->setText(FReport.ProposedFileName());
}

void TReportToZAIKSDlg::UpdateState()
{
    btnGenerate->setEnabled(TZaiksReport::CanGenerate(edtFileName->text()));
}

void TReportToZAIKSDlg::Generate()
{
    TDialogMessages Messages(this);
    FLastResult = FReport.Generate(edtFileName->text(), Messages);
}

void ShowReportToZAIKS(QWidget *Parent, TDateTime Day)
{
    TReportToZAIKSDlg Dialog(Day, Parent);
    Dialog.exec();
}
