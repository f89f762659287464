/*
 * Implements the clock windows' prompts with real message boxes, file dialogs and an input dialog.
 * Callers reach them through ClockPrompts, which returns whatever the one shared holder has in
 * use; SetClockPrompts changes that for all of them.
 */
#include "ui/clocks/uClockPrompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

class TDialogPrompts : public IClockPrompts
{
public:
    bool Ask(QWidget *Parent, const QString &Text) override { return AskBox(Parent, Text, false); }
    void Error(QWidget *Parent, const QString &Text) override { ErrorBox(Parent, Text); }
    void Warning(QWidget *Parent, const QString &Text) override { QMessageBox::warning(Parent, u"Uwaga"_s, Text); }
    QString OpenFile(QWidget *Parent, const QString &Caption, const QString &Folder) override
    {
        // Qt returns an empty string on cancel, which is just what the interface promises.
        return QFileDialog::getOpenFileName(Parent, Caption, Folder, u"Zegary (*.ctm)"_s);
    }
    QString SaveFile(QWidget *Parent, const QString &Caption, const QString &Proposed) override
    {
        return QFileDialog::getSaveFileName(Parent, Caption, Proposed, u"Zegary (*.ctm)"_s);
    }
    std::optional<QString> AskText(QWidget *Parent, const QString &Caption, const QString &Label,
                                   const QString &Text) override
    {
        QInputDialog Dialog(Parent);
        Dialog.setWindowTitle(Caption);
        Dialog.setLabelText(Label);
        Dialog.setTextValue(Text);
        // The line edit is created inside QInputDialog, so it has to be searched for. The limit
        // also cuts the proposed text: 250 characters would be shown as the first 200.
        if (auto *Edit = Dialog.findChild<QLineEdit *>())
            Edit->setMaxLength(200);
        // Cancelling gives no value, which callers can tell from a confirmed empty line.
        if (Dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return Dialog.textValue();
    }
};

TInstalledPrompts<IClockPrompts, TDialogPrompts> &Installed()
{
    static TInstalledPrompts<IClockPrompts, TDialogPrompts> Prompts;
    return Prompts;
}

} // namespace

IClockPrompts &ClockPrompts()
{
    return Installed().Get();
}

void SetClockPrompts(std::shared_ptr<IClockPrompts> Prompts)
{
    Installed().Set(std::move(Prompts));
}
