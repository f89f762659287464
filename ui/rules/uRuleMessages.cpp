/*
 * Shows the errors, notices and questions of the rule windows through one replaceable object, with
 * message boxes as the default. SaveOrReport runs a save and shows an error if it fails, so
 * callers only need to check the returned bool.
 */
#include "ui/rules/uRuleMessages.h"

#include "rules/HTMLParser.h"
#include "ui/core/uDialogParts.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryFile>

using namespace Qt::Literals::StringLiterals;

namespace {

class TBoxMessages : public IRuleMessages
{
public:
    void Error(QWidget *Parent, const QString &Text) override
    {
        QMessageBox::critical(Parent, u"Błąd"_s, Text, QMessageBox::Ok);
    }
    void Information(QWidget *Parent, const QString &Text) override
    {
        QMessageBox::information(Parent, u"Informacja"_s, Text, QMessageBox::Ok);
    }
    bool Ask(QWidget *Parent, const QString &Text) override { return AskYesNoBox(Parent, u"Potwierdzenie"_s, Text); }
};

std::shared_ptr<IRuleMessages> &Installed()
{
    static std::shared_ptr<IRuleMessages> Messages = std::make_shared<TBoxMessages>();
    return Messages;
}

// The writer has logged the failure already; the user is told why in the file system's words.
QString FailureReason(const QString &Path)
{
    const QFileInfo Info(Path);
    if (Info.isDir())
        return u"Is a directory"_s;
    // Creating a temporary file in the same folder shows whether the folder accepts new files; the
    // probe is deleted when it goes out of scope.
    QTemporaryFile Probe(Info.absolutePath() + u"/.rp-XXXXXX"_s);
    if (!Probe.open())
        return Probe.errorString();
    QFile File(Path);
    // ReadWrite does not truncate, so the check leaves the contents alone. Existence is tested
    // first because this mode would create a missing file.
    if (Info.exists() && !File.open(QIODevice::ReadWrite))
        return File.errorString();
    return u"Unknown error"_s;
}

} // namespace

IRuleMessages &RuleMessages()
{
    return *Installed();
}

void SetRuleMessages(std::shared_ptr<IRuleMessages> Messages)
{
    // Null brings the message boxes back, so the pointer is never empty and RuleMessages can
    // dereference it unchecked.
    Installed() = Messages ? std::move(Messages) : std::make_shared<TBoxMessages>();
}

bool SaveOrReport(QWidget *Parent, const QString &Path, const std::function<bool()> &Save)
{
    if (Save())
        return true;
    // The reason is probed only after the failure, so it describes the path as it is now.
    RuleMessages().Error(Parent, SaveErrorText(Path, FailureReason(Path)));
    return false;
}

bool SaveOrReport(QWidget *Parent, const std::function<TSaveResult()> &Save)
{
    const TSaveResult Result = Save();
    if (Result.Ok())
        return true;
    RuleMessages().Error(Parent, Result.Error());
    return false;
}

QString DeleteQuestion()
{
    return u"Czy na pewno chcesz skasować?"_s;
}
